// web/listing.js: listingLines, the lines of a source as the page lists
// them, and listingTree, the listing's elements, which the build writes as
// HTML and the page makes into elements.

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { listingElement, listingLines, listingTree, treeElement, treeHtml } from '../../web/listing.js';

const SOURCE = [
    '#include <iostream>',
    'int main()',
    '{',
    '    /* two',
    '       lines */ int a = 1;',
    '    std::cout << "a = "',
    '              << a << "\\n"; // after',
    '',
    '  std::cout << 2 << std::endl;',
    '}',
].join('\n');

// A line as [indent, ends, its pieces as [kind, text]].
const shown = ({ indent, ends, pieces }) => [indent, ends, pieces.map(({ kind, text }) => [kind, text])];

describe('listingLines', () => {
    it('cuts the source into lines, but for a statement, which stays whole', () => {
        const { lines, statements } = listingLines(SOURCE);
        assert.deepEqual(lines.map(shown), [
            [0, false, [['code', '#include <iostream>\n']]],
            [0, false, [['code', 'int main()\n']]],
            [0, false, [['code', '{\n']]],
            [4, false, [['code', '    '], ['comment', '/* two\n']]],
            [7, false, [['comment', '       lines */'], ['code', ' int a = 1;\n']]],
            [4, true, [['code', '    '], ['statement', 'std::cout << "a = "\n              << a << "\\n";'],
                ['code', ' '], ['comment', '// after'], ['code', '\n']]],
            [0, false, [['code', '\n']]],
            [2, true, [['code', '  '], ['statement', 'std::cout << 2 << std::endl;'], ['code', '\n']]],
            [0, false, [['code', '}']]],
        ]);
        assert.equal(statements, 2);
    });

    it('names each statement by the line that it begins on and its text on one line', () => {
        const names = listingLines(SOURCE).lines.flatMap(({ pieces }) => pieces)
            .filter(({ kind }) => kind === 'statement').map(({ name }) => name);
        assert.deepEqual(names, [
            'line 6: std::cout << "a = " << a << "\\n";',
            'line 9: std::cout << 2 << std::endl;',
        ]);
    });

    // Whether the last statement, as far as its text tells, ends its
    // output line.
    const endings = [
        ['std::cout << 1 << "\\n";', true],
        ["std::cout << 1 << '\\n';", true],
        ['std::cout << 1 << std::endl ;', true],
        ['std::cout << "\\n" << 1;', false],
        ['std::cout << "\\n";\nstd::cout << 1;', false],
        ['std::cout << 1;\nstd::cout << "\\n";', true],
        ['int a;', false],
    ];
    for (const [source, lineEnd] of endings) {
        it(`tells that ${JSON.stringify(source)} ${lineEnd ? 'ends' : 'does not end'} its output line`, () => {
            assert.equal(listingLines(source).lineEnd, lineEnd);
        });
    }

    it('lists nothing of an empty source', () => {
        assert.deepEqual(listingLines(''), { lines: [], statements: 0, lineEnd: false });
    });
});

describe('listingTree', () => {
    it('marks each line, statement, comment and control character, with room under a statement', () => {
        const source = '  std::cout << "\u202e" << 1 << "\\n"; // x\r\n}';
        assert.equal(treeHtml(listingTree(source).tree), '<pre class="listing"><code>'
            + '<span class="code-line" data-indent="2">  <a class="statement"'
            + ' aria-label="line 1: std::cout &lt;&lt; &quot;\u27e8U+202E\u27e9&quot;'
            + ' &lt;&lt; 1 &lt;&lt; &quot;\\n&quot;;">'
            + 'std::cout &lt;&lt; "<span class="control">\u27e8U+202E\u27e9</span>" &lt;&lt; 1 &lt;&lt; "\\n";</a>'
            + ' <span class="comment">// x<span class="control">\u240d</span></span>\n</span>'
            + '<span class="under" data-indent="2" aria-hidden="true"></span>'
            + '<span class="code-line" data-indent="0">}</span></code></pre>');
    });

    it('tells the number of output statements and whether the last ends its line, as listingLines does', () => {
        const { statements, lineEnd } = listingTree(SOURCE);
        assert.deepEqual({ statements, lineEnd }, { statements: 2, lineEnd: true });
    });
});

describe('treeHtml', () => {
    it('escapes text, and attribute values with their quotes too', () => {
        const tree = { tag: 'a', attributes: { 'aria-label': 'a "<&>" b' }, children: ['"<&>"'] };
        assert.equal(treeHtml(tree), '<a aria-label="a &quot;&lt;&amp;&gt;&quot; b">"&lt;&amp;&gt;"</a>');
    });
});

// A document of plain objects, enough for treeElement and listingElement.
class FakeElement {
    constructor(tag) {
        this.tag = tag;
        this.attributes = new Map();
        this.children = [];
    }

    setAttribute(name, value) {
        this.attributes.set(name, value);
    }

    append(...children) {
        this.children.push(...children);
    }

    // Only "tag.class", which listingElement asks for.
    querySelectorAll(selector) {
        const [tag, className] = selector.split('.');
        return this.children.filter((child) => child instanceof FakeElement).flatMap((child) => [
            ...(child.tag === tag && child.attributes.get('class') === className ? [child] : []),
            ...child.querySelectorAll(selector),
        ]);
    }
}
// A fake element back as the tree that it was made from.
const asTree = (element) => (element instanceof FakeElement
    ? { tag: element.tag, attributes: Object.fromEntries(element.attributes), children: element.children.map(asTree) }
    : element.text);

describe('treeElement and listingElement', () => {
    before(() => {
        globalThis.document = {
            createElement: (tag) => new FakeElement(tag),
            createTextNode: (text) => ({ text }),
        };
    });
    after(() => {
        delete globalThis.document;
    });

    it('make the elements of the tree, and find its statements in order', () => {
        const source = `${SOURCE}\n\x1b`;
        const { pre, statements } = listingElement(source);
        assert.deepEqual(asTree(pre), listingTree(source).tree);
        assert.deepEqual(statements.map((statement) => statement.attributes.get('aria-label')), [
            'line 6: std::cout << "a = " << a << "\\n";',
            'line 9: std::cout << 2 << std::endl;',
        ]);
        assert.equal(treeElement('a < b').text, 'a < b');
    });
});
