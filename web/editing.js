// The editor's part of the page, which lesson.js loads once the lesson's
// programs have run, where the page has its editor: an editor in each
// program's section (editor.js), and a link with a changed source in it
// opening that program's editor, the link that opened the page and one
// followed in it later, which changes only the fragment of its address;
// with an exercise in it, the exercise too (exercise.js), and a
// worksheet's link its list of exercises (sheet.js); the button that
// prints a worksheet of the page's programs (worksheet.js); and what the
// learner changes kept in the browser for this page's address
// (kept-work.js).

import { addEditor } from './editor.js';
import { exerciseOf } from './exercise.js';
import { KeptWork } from './kept-work.js';
import { words } from './messages.js';
import { problem } from './render.js';
import { shortName } from './run-program.js';
import { linkedSource } from './share-link.js';
import { pageSheet } from './sheet.js';
import { addWorksheetButton } from './worksheet.js';

// Adds an editor to each section whose program ran, `lessons` giving what
// it needs of the lesson's (null for a program that failed), and opens
// the editor that the page's link asks for. What the browser refuses to
// store is not kept, and the page goes on.
export async function addEditors(sections, lessons) {
    const kept = new KeptWork(() => window.localStorage, window.location.pathname);
    // Every program's, so that forgetting what is kept forgets that of a
    // program whose lesson failed too.
    const programs = sections.map((section) => kept.program(section.dataset.program));
    const editors = sections.map((section, n) => lessons[n] && addEditor(section, lessons[n], programs[n]));
    addWorksheetButton(() => Promise.all(editors.filter(Boolean).map((editor) => editor.worksheetItem())));
    await openLinked(sections, editors);
    window.addEventListener('hashchange', () => openLinked(sections, editors));
}

async function openLinked(sections, editors) {
    // A link's source may be deflated with the lesson's source of its
    // program, which its editor loads.
    const lessonOf = (program) => editors[sections.findIndex((section) => section.dataset.program === program)]
        ?.lessonText();
    const linked = await linkedSource(window.location.hash, lessonOf);
    if (!linked) {
        return;
    }
    if (linked.sheet) {
        await pageSheet().show(linked.sheet);
        return;
    }
    const at = sections.findIndex((section) => section.dataset.program === linked.program);
    const exercise = linked.source === null ? null : exerciseOf(linked);
    if (exercise?.damaged) {
        (sections[at] ?? sections[0]).prepend(problem(words(exercise.tooMany ? 'exerciseTooMany'
            : 'exerciseDamaged')));
    } else if (at >= 0 && editors[at] && linked.source !== null) {
        // An exercise's first input is in the box, for the pupil to run.
        await editors[at].openFromLink(linked.source, exercise ? exercise.checks[0]?.input ?? '' : linked.input,
            linked.std);
        editors[at].setExercise(exercise);
        sections[at].scrollIntoView();
    } else if (at < 0 && linked.program !== '') {
        // The name is the link's, and so shown as text, visibly and cut
        // short if it is long.
        const named = shortName(linked.program);
        const known = sections.map((section) => section.dataset.program).join(', ');
        sections[0].prepend(problem(words('linkNamesNoProgram', { named, known })));
    } else {
        // A link that names no program at all is told at the first.
        const why = (linked.tooLarge && 'linkTooLarge') || (linked.newer && 'linkNewer')
            || (linked.otherLesson && 'linkOtherLesson') || (linked.noLesson && 'linkNoLesson') || 'linkDamaged';
        (sections[at] ?? sections[0]).prepend(problem(words(why, { file: `${linked.program}.cpp` })));
    }
}
