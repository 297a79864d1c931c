// web/editor.js: inputSummary, what the page says of a program's standard
// input, its lines counted as a program reading them line by line would.

import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { inputSummary } from '../../web/editor.js';

const cases = [
    ['', null],
    ['\n', '1 line, 1 byte'],
    ['3 4', '1 line, 3 bytes'],
    ['3 4\nhello\n', '2 lines, 10 bytes'],
    ['3 4\nhello', '2 lines, 9 bytes'],
    ['é\n\n', '2 lines, 4 bytes'],
];

describe('inputSummary', () => {
    for (const [input, summary] of cases) {
        it(`says ${JSON.stringify(summary)} of ${JSON.stringify(input)}`, () => {
            assert.equal(inputSummary(input), summary);
        });
    }
});
