// The C++ standards that the editor compiles a program in, which the
// learner chooses beside Run and a link carries (share-link.js's `std`):
// C++17 unless another is chosen, as the lesson's programs are built and
// as g++ 12, Debian 12's, compiles a program that names none.

export const STANDARDS = Object.freeze(['17', '20', '23']);
export const DEFAULT_STANDARD = '17';

// The standard `value` names, as a link or the control gives it, or the
// default for a value that names none of STANDARDS.
export function standardOf(value) {
    return STANDARDS.includes(value) ? value : DEFAULT_STANDARD;
}

// clang's flag for the standard `standard`.
export function standardFlag(standard) {
    return `-std=c++${standard}`;
}
