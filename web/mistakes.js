// The mistakes that learners of the operators make most, told from the
// compiler's messages and the source: mistakeOf gives, for one of clang's
// messages, the page's own sentence for it (a key of messages.js and its
// values), and sourceNotes the page's notes on what clang says nothing
// of, an integer division where a fraction was meant. The sentences are
// messages.js's block of mistakes; this module only matches.
//
// Each match is [key, what clang says, how], `what` a pattern of the
// message's text after its kind, and `how`, when given, a function of
// the pattern's match and of the source from the message's column to the
// end of its line, which gives the sentence's values, or null when the
// message is not about this mistake after all. The first match wins.

import { directiveEnd, skipped } from './statements.js';

// The headers that declare what a learner of the operators uses most.
const HEADERS = {
    cout: 'iostream', cin: 'iostream', cerr: 'iostream', endl: 'iostream',
    string: 'string', to_string: 'string', getline: 'string', stoi: 'string',
    pow: 'cmath', sqrt: 'cmath', fabs: 'cmath', fmod: 'cmath', floor: 'cmath', ceil: 'cmath',
    round: 'cmath', trunc: 'cmath', hypot: 'cmath', cbrt: 'cmath',
    setw: 'iomanip', setprecision: 'iomanip', fixed: 'ios',
    printf: 'cstdio', scanf: 'cstdio', puts: 'cstdio', putchar: 'cstdio',
    rand: 'cstdlib', srand: 'cstdlib', INT_MAX: 'climits', INT_MIN: 'climits',
    numeric_limits: 'limits', swap: 'utility', max: 'algorithm', min: 'algorithm',
};
const OPENING = { ')': '(', ']': '[', '}': '{' };

// A stream's type as clang names it, with its longer name after it.
const stream = (kind) => `'(?:std::)?(?:${kind}|basic_${kind}<[^']*>)'(?: \\(aka '[^']*'\\))?`;
const OSTREAM = stream('ostream');
const ISTREAM = stream('istream');
const invalidOperands = (left, right = "'[^']*'(?: \\(aka '[^']*'\\))?") => new RegExp(
    `^invalid operands to binary expression \\(${left} and ${right}\\)`);
const FRACTION = "'(?:const )?(?:long )?(?:double|float)'";
const NUMBER = "'(?:const )?(?:(?:unsigned|signed|long|short) )*(?:int|long|short|char|bool|double|float)'";
// The operator that a message's column is at, in the source from there.
const OPERATOR = /^(?:<<|>>|<=>|<=|>=|==|!=|&&|\|\||[-+*/%^&|<>?])/;
const operatorAt = (at) => OPERATOR.exec(at)?.[0];

const MATCHES = [
    ['mistakeSemicolon', /^expected ';'/],
    ['mistakeUnclosed', /^expected '([)\]}])'/, ([, close]) => ({ open: OPENING[close], close })],
    ['mistakeNeedsStd', /^(?:use of undeclared identifier|unknown type name) '(\w+)'; did you mean 'std::\1'\?/,
        ([, name]) => ({ name })],
    ['mistakeNeedsHeader', /^use of undeclared identifier 'std'/, (match, at) => {
        const name = /^std\s*::\s*(\w+)/.exec(at)?.[1];
        return HEADERS[name] ? { name: `std::${name}`, header: HEADERS[name] } : null;
    }],
    ['mistakeNeedsHeader', /^no (?:member|type|template) named '(\w+)' in namespace 'std'/,
        ([, name]) => (HEADERS[name] ? { name: `std::${name}`, header: HEADERS[name] } : null)],
    ['mistakeNeedsHeader', /^(?:use of undeclared identifier|unknown type name) '(\w+)'$/,
        ([, name]) => (HEADERS[name] ? { name, header: HEADERS[name] } : null)],
    ['mistakeUndeclared', /^use of undeclared identifier '(\w+)'/, ([, name]) => ({ name })],
    ['mistakeAssignedInCondition', /^using the result of an assignment as a condition without parentheses/],
    ['mistakeComparedNotAssigned', /^equality comparison result unused/],
    ['mistakeXorForPower', /^result of '(.+?) \^ (.+?)' is (-?\d+)/,
        ([, left, right, result]) => ({ left, right, result })],
    ['mistakeChainedComparison', /^chained comparison '/],
    ['mistakeStreamArrows', invalidOperands(ISTREAM), (match, at) => (operatorAt(at) === '<<' ? {} : null)],
    ['mistakeStreamArrows', invalidOperands(OSTREAM), (match, at) => (operatorAt(at) === '>>' ? {} : null)],
    ['mistakeStreamFirst', invalidOperands(OSTREAM), (match, at) => {
        const op = operatorAt(at);
        return op && op !== '<<' ? { op } : null;
    }],
    ['mistakeStreamFirst', /^overloaded operator << has higher precedence than comparison operator/,
        (match, at) => ({ op: operatorAt(at) ?? '>' })],
    ['mistakeEndlInCalculation', /^reference to overloaded function could not be resolved/,
        (match, at) => (/^(?:std\s*::\s*)?endl\b/.test(at) ? {} : null)],
    ['mistakeEndlInCalculation', invalidOperands(NUMBER, "'const char\\[\\d+\\]'"),
        (match, at) => (operatorAt(at) === '<<' ? {} : null)],
    ['mistakeConditionalAfterStream', /^operator '\?:' has lower precedence than '<<'/],
    ['mistakeRemainderOfFraction', invalidOperands(FRACTION), (match, at) => (at.startsWith('%') ? {} : null)],
    ['mistakeRemainderOfFraction', invalidOperands(`'[^']*'`, FRACTION), (match, at) => (at.startsWith('%') ? {} : null)],
    ['mistakeTextPlusNumber', /^adding '[^']*' to a string does not append to the string/],
    ['mistakeTextPlusNumber', invalidOperands("'const char\\[\\d+\\]'", NUMBER),
        (match, at) => (at.startsWith('+') ? {} : null)],
    ['mistakeUnaryForCompound', /^use of unary operator that may be intended as compound assignment \((.)=\)/,
        ([, op]) => ({ op })],
    ['mistakeNoValueYet', /^variable '(\w+)' is (?:uninitialized when used|used uninitialized)/, ([, name]) => ({ name })],
    ['mistakeEmptyBody', /^(?:if statement|for loop|while loop|range-based for loop) has empty body/],
    ['mistakePrecedence', /^(?:operator )?'?(\S+?)'? has lower precedence than '?(\S+?)'?; /,
        ([, low, high]) => ({ low, high })],
    ['mistakeAndWithinOr', /^'&&' within '\|\|'/],
    ['mistakeQuotes', /^(?:cannot initialize a variable of type|assigning to) 'char' (?:with an lvalue of type|from incompatible type) 'const char\[\d+\]'/],
    ['mistakeFractionDropped', /^implicit conversion from '(?:double|float)' to '([^']+)' changes value from (\S+) to (\S+)/,
        ([, type, from, to]) => ({ type, from, to })],
    ['mistakeUnsequenced', /^(?:multiple unsequenced modifications to|unsequenced modification and access to) '(\w+)'/,
        ([, name]) => ({ name })],
];

// The page's sentence for one of clang's messages, `message` the text
// after its kind, `at` the source from its column to its line's end:
// { key, values }, or null for a message that is no mistake of the table.
export function mistakeOf(message, at = '') {
    for (const [key, what, how] of MATCHES) {
        const match = what.exec(message);
        const values = match && (how ? how(match, at) : {});
        if (values) {
            return { key, values };
        }
    }
    return null;
}

// `source` with its comments, literals and directives blanked out, each
// character of them a space but for line ends, so that every offset and
// line stays where it was.
function blanked(source) {
    const pieces = [];
    let at = 0;
    let code = 0; // where the code that is kept began
    while (at < source.length) {
        const end = Math.max(skipped(source, at), directiveEnd(source, at));
        if (end > at) {
            pieces.push(source.slice(code, at), source.slice(at, end).replace(/[^\n]/g, ' '));
            code = end;
            at = end;
        } else {
            at += 1;
        }
    }
    pieces.push(source.slice(code));
    return pieces.join('');
}

// The names that `code` (blanked) declares as double or float, as
// variables or parameters.
function fractionNames(code) {
    const names = new Set();
    for (const [, declarators] of code.matchAll(/\b(?:double|float)\b([^;(){}]*)/g)) {
        for (const part of declarators.split(',')) {
            const name = /^\s*[&*]?\s*([A-Za-z_]\w*)/.exec(part)?.[1];
            if (name) {
                names.add(name);
            }
        }
    }
    return names;
}

// Whether `text` works with fractions: it names double or float, holds
// a floating-point literal, or a name of `names`.
function withFractions(text, names) {
    return /\b(?:double|float)\b|(?<![\w.])(?:\d+\.\d*|\.\d+|\d+[eE][-+]?\d+)/.test(text)
        || [...text.matchAll(/[A-Za-z_]\w*/g)].some(([name]) => names.has(name));
}

// What bounds an expression, at its own depth of brackets: a statement's
// or a block's end, a comma, a stream's << or >>, the ? or the : of a
// choice, and, on its left, an assignment.
const isBound = (code, at) => ';{},?'.includes(code[at])
    || (code[at] === ':' && code[at - 1] !== ':' && code[at + 1] !== ':')
    || ((code[at] === '<' || code[at] === '>') && (code[at - 1] === code[at] || code[at + 1] === code[at]));
const isAssignment = (code, at) => code[at] === '=' && !'=!<>'.includes(code[at - 1]) && code[at + 1] !== '=';

// The expression of `code` that the piece at [start, end) is part of, as
// [from, to), and where the = that assigns it is, or -1.
function expressionAround(code, start, end) {
    let depth = 0;
    let from = start;
    while (from > 0) {
        const char = code[from - 1];
        depth += Number(char === ')' || char === ']') - Number(char === '(' || char === '[');
        if (depth < 0 || (depth === 0 && (isBound(code, from - 1) || isAssignment(code, from - 1)))) {
            break;
        }
        from -= 1;
    }
    depth = 0;
    let to = end;
    while (to < code.length) {
        const char = code[to];
        depth += Number(char === '(' || char === '[') - Number(char === ')' || char === ']');
        if (depth < 0 || (depth === 0 && isBound(code, to))) {
            break;
        }
        to += 1;
    }
    return [from, to, from > 0 && isAssignment(code, from - 1) ? from - 1 : -1];
}

// An integer literal divided by another, the two the whole of the
// division (nothing that binds as tightly before it), the quotient cut.
const WHOLE_DIVISION = /(?<![\w.)\]]\s*|[*/%]\s*)\b(\d+)\s*\/\s*(\d+)(?![\w.])/g;

// The page's own notes on `source`, of what clang says nothing about:
// each { line, column, key, values }, in order. One, so far: an integer
// literal divided by another, which drops the fraction, in an expression
// that works with fractions or is assigned to one, as in
// double c = 5 / 9 * (f - 32).
export function sourceNotes(source) {
    const code = blanked(source);
    const names = fractionNames(code);
    const notes = [];
    for (const match of code.matchAll(WHOLE_DIVISION)) {
        const [, left, right] = match;
        const at = match.index + match[0].indexOf(left);
        const [from, to, assigned] = expressionAround(code, at, match.index + match[0].length);
        const target = assigned < 0 ? '' : code.slice(Math.max(code.lastIndexOf(';', assigned),
            code.lastIndexOf('{', assigned), code.lastIndexOf('}', assigned)) + 1, assigned);
        if (Number(right) !== 0 && Number(left) % Number(right) !== 0
            && withFractions(`${target} ${code.slice(from, to)}`, names)) {
            const before = code.slice(0, at);
            notes.push({ line: before.split('\n').length, column: at - before.lastIndexOf('\n'),
                key: 'mistakeWholeDivision',
                values: { left, right, quotient: String(Math.trunc(Number(left) / Number(right))) } });
        }
    }
    return notes;
}
