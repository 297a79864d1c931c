// The mistakes that learners of the operators make most, each a program
// with the messages that the page's clang gave for it, as the page
// compiles it (maskdemo.cpp, with the flags of the site's manifest.json),
// and the page's sentences that diagnosticsOf must find in them: for each
// message about the file, in the compiler's order, and then each of the
// page's own notes, the key of its sentence (web/mistakes.js and
// messages.js), or null for none. `header: false` marks a program
// recorded without the page's precompiled header, which gives every
// source <iostream> and more as a PC's compiler does not.
//
// unit.mistakes reads the recorded messages; unit.mistakes-compiled, in
// the web build, compiles each program with the page's own clang and
// flags and must find the same sentences in what clang says then; and
// the layout checks show the long notes of `cout << x > 3 ? ...` in their
// box. To record them again after clang or the flags change, compile
// each program as unit.mistakes-compiled does and put its messages here
// (their trailing spaces dropped).

export const MISTAKES = [
    {
        name: 'a missing semicolon',
        told: ['mistakeSemicolon'],
        source: String.raw`#include <iostream>
int main() {
    int a = 5
    std::cout << a << '\n';
}
`,
        messages: String.raw`maskdemo.cpp:3:14: error: expected ';' at end of declaration
    3 |     int a = 5
      |              ^
      |              ;
1 error generated.
`,
    },
    {
        name: 'a block left open',
        told: ['mistakeUnclosed'],
        source: String.raw`#include <iostream>
int main() {
    int x = 3;
    if (x > 2) {
        std::cout << x << '\n';
}
`,
        messages: String.raw`maskdemo.cpp:6:2: error: expected '}'
    6 | }
      |  ^
maskdemo.cpp:2:12: note: to match this '{'
    2 | int main() {
      |            ^
1 error generated.
`,
    },
    {
        name: 'cout and endl without std::',
        told: ['mistakeNeedsStd', 'mistakeNeedsStd'],
        source: String.raw`#include <iostream>
int main() {
    cout << 5 << endl;
}
`,
        messages: String.raw`maskdemo.cpp:3:5: error: use of undeclared identifier 'cout'; did you mean 'std::cout'?
    3 |     cout << 5 << endl;
      |     ^~~~
      |     std::cout
/usr/include/c++/v1/iostream:57:42: note: 'std::cout' declared here
   57 | extern _LIBCPP_EXPORTED_FROM_ABI ostream cout;
      |                                          ^
maskdemo.cpp:3:18: error: use of undeclared identifier 'endl'; did you mean 'std::endl'?
    3 |     cout << 5 << endl;
      |                  ^~~~
      |                  std::endl
/usr/include/c++/v1/__ostream/basic_ostream.h:542:62: note: 'std::endl' declared here
  542 | _LIBCPP_HIDE_FROM_ABI inline basic_ostream<_CharT, _Traits>& endl(basic_ostream<_CharT, _Traits>& __os) {
      |                                                              ^
2 errors generated.
`,
    },
    {
        name: 'std::setw without <iomanip>',
        told: ['mistakeNeedsHeader', null],
        source: String.raw`#include <iostream>
int main() {
    std::cout << std::setw(6) << 42 << '\n';
}
`,
        messages: String.raw`maskdemo.cpp:3:18: error: no member named 'setw' in namespace 'std'; did you mean 'getw'?
    3 |     std::cout << std::setw(6) << 42 << '\n';
      |                  ^~~~~~~~~
      |                  getw
/usr/include/wasm32-wasip1/stdio.h:210:5: note: 'getw' declared here
  210 | int getw(FILE *);
      |     ^
maskdemo.cpp:3:28: error: cannot initialize a parameter of type 'FILE *' (aka '_IO_FILE *') with an rvalue of type 'int'
    3 |     std::cout << std::setw(6) << 42 << '\n';
      |                            ^
/usr/include/wasm32-wasip1/stdio.h:210:16: note: passing argument to parameter here
  210 | int getw(FILE *);
      |                ^
2 errors generated.
`,
    },
    {
        name: 'no #include at all',
        header: false,
        told: ['mistakeNeedsHeader'],
        source: String.raw`int main() {
    std::cout << 5 << '\n';
}
`,
        messages: String.raw`maskdemo.cpp:2:5: error: use of undeclared identifier 'std'
    2 |     std::cout << 5 << '\n';
      |     ^
1 error generated.
`,
    },
    {
        name: 'a name misspelt',
        told: ['mistakeUndeclared'],
        source: String.raw`#include <iostream>
int main() {
    int total = 5;
    std::cout << totl << '\n';
}
`,
        messages: String.raw`maskdemo.cpp:4:18: error: use of undeclared identifier 'totl'; did you mean 'total'?
    4 |     std::cout << totl << '\n';
      |                  ^~~~
      |                  total
maskdemo.cpp:3:9: note: 'total' declared here
    3 |     int total = 5;
      |         ^
1 error generated.
`,
    },
    {
        name: '= for == in a condition',
        told: ['mistakeAssignedInCondition'],
        source: String.raw`#include <iostream>
int main() {
    int x = 3;
    if (x = 5) {
        std::cout << "five\n";
    }
}
`,
        messages: String.raw`maskdemo.cpp:4:11: warning: using the result of an assignment as a condition without parentheses [-Wparentheses]
    4 |     if (x = 5) {
      |         ~~^~~
maskdemo.cpp:4:11: note: place parentheses around the assignment to silence this warning
    4 |     if (x = 5) {
      |           ^
      |         (    )
maskdemo.cpp:4:11: note: use '==' to turn this assignment into an equality comparison
    4 |     if (x = 5) {
      |           ^
      |           ==
1 warning generated.
`,
    },
    {
        name: '== for =',
        told: ['mistakeComparedNotAssigned'],
        source: String.raw`#include <iostream>
int main() {
    int x = 3;
    x == 4;
    std::cout << x << '\n';
}
`,
        messages: String.raw`maskdemo.cpp:4:7: warning: equality comparison result unused [-Wunused-comparison]
    4 |     x == 4;
      |     ~~^~~~
maskdemo.cpp:4:7: note: use '=' to turn this equality comparison into an assignment
    4 |     x == 4;
      |       ^~
      |       =
1 warning generated.
`,
    },
    {
        name: '^ for a power',
        told: ['mistakeXorForPower'],
        source: String.raw`#include <iostream>
int main() {
    int cube = 2 ^ 3;
    std::cout << cube << '\n';
}
`,
        messages: String.raw`maskdemo.cpp:3:18: warning: result of '2 ^ 3' is 1; did you mean '1 << 3' (8)? [-Wxor-used-as-pow]
    3 |     int cube = 2 ^ 3;
      |                ~~^~~
      |                1 << 3
maskdemo.cpp:3:18: note: replace expression with '0x2 ^ 3' or use 'xor' instead of '^' to silence this warning
1 warning generated.
`,
    },
    {
        name: 'a chained comparison',
        told: ['mistakeChainedComparison', null],
        source: String.raw`#include <iostream>
int main() {
    int x = 5;
    if (1 < x < 3) {
        std::cout << "between\n";
    }
}
`,
        messages: String.raw`maskdemo.cpp:4:15: error: chained comparison 'X < Y < Z' does not behave the same as a mathematical expression [-Wparentheses]
    4 |     if (1 < x < 3) {
      |               ^
maskdemo.cpp:4:15: warning: result of comparison of constant 3 with expression of type 'bool' is always true [-Wtautological-constant-out-of-range-compare]
    4 |     if (1 < x < 3) {
      |         ~~~~~ ^ ~
1 warning and 1 error generated.
`,
    },
    {
        name: 'cin with <<',
        told: ['mistakeStreamArrows'],
        source: String.raw`#include <iostream>
int main() {
    int x;
    std::cin << x;
    std::cout << x << '\n';
}
`,
        messages: String.raw`maskdemo.cpp:4:14: error: invalid operands to binary expression ('istream' (aka 'basic_istream<char>') and 'int')
    4 |     std::cin << x;
      |     ~~~~~~~~ ^  ~
/usr/include/c++/v1/__cstddef/byte.h:63:38: note: candidate function template not viable: no known conversion from 'istream' (aka 'basic_istream<char>') to 'byte' for 1st argument
   63 | _LIBCPP_HIDE_FROM_ABI constexpr byte operator<<(byte __lhs, _Integer __shift) noexcept {
      |                                      ^          ~~~~~~~~~~
/usr/include/c++/v1/__random/uniform_int_distribution.h:234:1: note: candidate template ignored: could not match 'basic_ostream' against 'basic_istream'
  234 | operator<<(basic_ostream<_CharT, _Traits>& __os, const uniform_int_distribution<_IT>& __x) {
      | ^
/usr/include/c++/v1/__ostream/basic_ostream.h:344:55: note: candidate template ignored: could not match 'basic_ostream' against 'basic_istream'
  344 | _LIBCPP_HIDE_FROM_ABI basic_ostream<_CharT, _Traits>& operator<<(basic_ostream<_CharT, _Traits>& __os, _CharT __c) {
      |                                                       ^
/usr/include/c++/v1/__ostream/basic_ostream.h:349:55: note: candidate template ignored: could not match 'basic_ostream' against 'basic_istream'
  349 | _LIBCPP_HIDE_FROM_ABI basic_ostream<_CharT, _Traits>& operator<<(basic_ostream<_CharT, _Traits>& __os, char __cn) {
      |                                                       ^
/usr/include/c++/v1/__ostream/basic_ostream.h:376:53: note: candidate template ignored: could not match 'basic_ostream' against 'basic_istream'
  376 | _LIBCPP_HIDE_FROM_ABI basic_ostream<char, _Traits>& operator<<(basic_ostream<char, _Traits>& __os, char __c) {
      |                                                     ^
/usr/include/c++/v1/__ostream/basic_ostream.h:381:53: note: candidate template ignored: could not match 'basic_ostream' against 'basic_istream'
  381 | _LIBCPP_HIDE_FROM_ABI basic_ostream<char, _Traits>& operator<<(basic_ostream<char, _Traits>& __os, signed char __c) {
      |                                                     ^
/usr/include/c++/v1/__ostream/basic_ostream.h:386:53: note: candidate template ignored: could not match 'basic_ostream' against 'basic_istream'
  386 | _LIBCPP_HIDE_FROM_ABI basic_ostream<char, _Traits>& operator<<(basic_ostream<char, _Traits>& __os, unsigned char __c) {
      |                                                     ^
/usr/include/c++/v1/__ostream/basic_ostream.h:392:1: note: candidate template ignored: could not match 'basic_ostream' against 'basic_istream'
  392 | operator<<(basic_ostream<_CharT, _Traits>& __os, const _CharT* __str) {
      | ^
/usr/include/c++/v1/__ostream/basic_ostream.h:398:1: note: candidate template ignored: could not match 'basic_ostream' against 'basic_istream'
  398 | operator<<(basic_ostream<_CharT, _Traits>& __os, const char* __strn) {
      | ^
/usr/include/c++/v1/__ostream/basic_ostream.h:437:53: note: candidate template ignored: could not match 'basic_ostream' against 'basic_istream'
  437 | _LIBCPP_HIDE_FROM_ABI basic_ostream<char, _Traits>& operator<<(basic_ostream<char, _Traits>& __os, const char* __str) {
      |                                                     ^
/usr/include/c++/v1/__ostream/basic_ostream.h:443:1: note: candidate template ignored: could not match 'basic_ostream' against 'basic_istream'
  443 | operator<<(basic_ostream<char, _Traits>& __os, const signed char* __str) {
      | ^
/usr/include/c++/v1/__ostream/basic_ostream.h:450:1: note: candidate template ignored: could not match 'basic_ostream' against 'basic_istream'
  450 | operator<<(basic_ostream<char, _Traits>& __os, const unsigned char* __str) {
      | ^
/usr/include/c++/v1/__ostream/basic_ostream.h:569:33: note: candidate template ignored: requirement 'integral_constant<bool, false>::value' was not satisfied [with _Stream = istream &, _Tp = int]
  569 | _LIBCPP_HIDE_FROM_ABI _Stream&& operator<<(_Stream&& __os, const _Tp& __x) {
      |                                 ^
/usr/include/c++/v1/__ostream/basic_ostream.h:576:1: note: candidate template ignored: could not match 'basic_ostream' against 'basic_istream'
  576 | operator<<(basic_ostream<_CharT, _Traits>& __os, const basic_string<_CharT, _Traits, _Allocator>& __str) {
      | ^
/usr/include/c++/v1/__ostream/basic_ostream.h:582:1: note: candidate template ignored: could not match 'basic_ostream' against 'basic_istream'
  582 | operator<<(basic_ostream<_CharT, _Traits>& __os, basic_string_view<_CharT, _Traits> __sv) {
      | ^
/usr/include/c++/v1/__ostream/basic_ostream.h:588:1: note: candidate template ignored: could not match 'basic_ostream' against 'basic_istream'
  588 | operator<<(basic_ostream<_CharT, _Traits>& __os, const error_code& __ec) {
      | ^
/usr/include/c++/v1/__ostream/basic_ostream.h:594:1: note: candidate template ignored: could not match 'basic_ostream' against 'basic_istream'
  594 | operator<<(basic_ostream<_CharT, _Traits>& __os, shared_ptr<_Yp> const& __p) {
      | ^
/usr/include/c++/v1/__ostream/basic_ostream.h:608:1: note: candidate template ignored: could not match 'basic_ostream' against 'basic_istream'
  608 | operator<<(basic_ostream<_CharT, _Traits>& __os, unique_ptr<_Yp, _Dp> const& __p) {
      | ^
/usr/include/c++/v1/__ostream/basic_ostream.h:614:1: note: candidate template ignored: could not match 'basic_ostream' against 'basic_istream'
  614 | operator<<(basic_ostream<_CharT, _Traits>& __os, const bitset<_Size>& __x) {
      | ^
1 error generated.
`,
    },
    {
        name: 'cout << a ^ b',
        told: ['mistakeStreamFirst'],
        source: String.raw`#include <iostream>
int main() {
    int a = 6, b = 3;
    std::cout << a ^ b;
}
`,
        messages: String.raw`maskdemo.cpp:4:20: error: invalid operands to binary expression ('ostream' and 'int')
    4 |     std::cout << a ^ b;
      |     ~~~~~~~~~~~~~~ ^ ~
/usr/include/c++/v1/__cstddef/byte.h:44:45: note: candidate function not viable: no known conversion from 'ostream' to 'byte' for 1st argument
   44 | _LIBCPP_HIDE_FROM_ABI inline constexpr byte operator^(byte __lhs, byte __rhs) noexcept {
      |                                             ^         ~~~~~~~~~~
/usr/include/c++/v1/bitset:932:1: note: candidate template ignored: could not match 'bitset' against 'basic_ostream'
  932 | operator^(const bitset<_Size>& __x, const bitset<_Size>& __y) _NOEXCEPT {
      | ^
1 error generated.
`,
    },
    {
        name: 'cout << x > 3 ? "big" : "small"',
        told: ['mistakeStreamFirst', 'mistakeStreamFirst'],
        source: String.raw`#include <iostream>
using namespace std;
int main() {
    int x = 5;
    cout << x > 3 ? "big" : "small";
}
`,
        messages: String.raw`maskdemo.cpp:5:15: warning: overloaded operator << has higher precedence than comparison operator [-Woverloaded-shift-op-parentheses]
    5 |     cout << x > 3 ? "big" : "small";
      |     ~~~~~~~~~ ^ ~
maskdemo.cpp:5:10: note: place parentheses around the '<<' expression to silence this warning
    5 |     cout << x > 3 ? "big" : "small";
      |          ^
      |     (        )
maskdemo.cpp:5:15: note: place parentheses around comparison expression to evaluate it first
    5 |     cout << x > 3 ? "big" : "small";
      |               ^
      |             (    )
maskdemo.cpp:5:15: error: invalid operands to binary expression ('ostream' and 'int')
    5 |     cout << x > 3 ? "big" : "small";
      |     ~~~~~~~~~ ^ ~
/usr/include/c++/v1/__thread/id.h:96:35: note: candidate function not viable: no known conversion from 'ostream' to '__thread_id' for 1st argument
   96 | inline _LIBCPP_HIDE_FROM_ABI bool operator>(__thread_id __x, __thread_id __y) _NOEXCEPT { return __y < __x; }
      |                                   ^         ~~~~~~~~~~~~~~~
/usr/include/c++/v1/__variant/monostate.h:42:45: note: candidate function not viable: no known conversion from 'ostream' to 'monostate' for 1st argument
   42 | _LIBCPP_HIDE_FROM_ABI inline constexpr bool operator>(monostate, monostate) noexcept { return false; }
      |                                             ^         ~~~~~~~~~
/usr/include/c++/v1/tuple:1226:1: note: candidate template ignored: could not match 'tuple' against 'basic_ostream'
 1226 | operator>(const tuple<_Tp...>& __x, const tuple<_Up...>& __y) {
      | ^
/usr/include/c++/v1/__utility/pair.h:498:1: note: candidate template ignored: could not match 'pair' against 'basic_ostream'
  498 | operator>(const pair<_T1, _T2>& __x, const pair<_U1, _U2>& __y) {
      | ^
/usr/include/c++/v1/__iterator/reverse_iterator.h:244:1: note: candidate template ignored: could not match 'reverse_iterator' against 'basic_ostream'
  244 | operator>(const reverse_iterator<_Iter1>& __x, const reverse_iterator<_Iter2>& __y)
      | ^
/usr/include/c++/v1/__iterator/wrap_iter.h:160:1: note: candidate template ignored: could not match '__wrap_iter' against 'basic_ostream'
  160 | operator>(const __wrap_iter<_Iter1>& __x, const __wrap_iter<_Iter1>& __y) _NOEXCEPT {
      | ^
/usr/include/c++/v1/__iterator/wrap_iter.h:166:1: note: candidate template ignored: could not match '__wrap_iter' against 'basic_ostream'
  166 | operator>(const __wrap_iter<_Iter1>& __x, const __wrap_iter<_Iter2>& __y) _NOEXCEPT {
      | ^
/usr/include/c++/v1/string_view:820:1: note: candidate template ignored: could not match 'basic_string_view' against 'basic_ostream'
  820 | operator>(basic_string_view<_CharT, _Traits> __lhs, basic_string_view<_CharT, _Traits> __rhs) _NOEXCEPT {
      | ^
/usr/include/c++/v1/string_view:826:1: note: candidate template ignored: could not match 'basic_string_view' against 'basic_ostream'
  826 | operator>(basic_string_view<_CharT, _Traits> __lhs,
      | ^
/usr/include/c++/v1/string_view:833:1: note: candidate template ignored: could not match 'basic_string_view<_CharT, _Traits>' against 'int'
  833 | operator>(__type_identity_t<basic_string_view<_CharT, _Traits> > __lhs,
      | ^
/usr/include/c++/v1/__memory/unique_ptr.h:657:35: note: candidate template ignored: could not match 'unique_ptr' against 'basic_ostream'
  657 | inline _LIBCPP_HIDE_FROM_ABI bool operator>(const unique_ptr<_T1, _D1>& __x, const unique_ptr<_T2, _D2>& __y) {
      |                                   ^
/usr/include/c++/v1/__memory/unique_ptr.h:717:65: note: candidate template ignored: could not match 'unique_ptr' against 'basic_ostream'
  717 | inline _LIBCPP_HIDE_FROM_ABI _LIBCPP_CONSTEXPR_SINCE_CXX23 bool operator>(const unique_ptr<_T1, _D1>& __x, nullptr_t) {
      |                                                                 ^
/usr/include/c++/v1/__memory/unique_ptr.h:722:65: note: candidate template ignored: could not match 'unique_ptr<_T1, _D1>' against 'int'
  722 | inline _LIBCPP_HIDE_FROM_ABI _LIBCPP_CONSTEXPR_SINCE_CXX23 bool operator>(nullptr_t, const unique_ptr<_T1, _D1>& __x) {
      |                                                                 ^
/usr/include/c++/v1/__iterator/move_iterator.h:275:1: note: candidate template ignored: could not match 'move_iterator' against 'basic_ostream'
  275 | operator>(const move_iterator<_Iter1>& __x, const move_iterator<_Iter2>& __y) {
      | ^
/usr/include/c++/v1/variant:1522:38: note: candidate template ignored: could not match 'variant' against 'basic_ostream'
 1522 | _LIBCPP_HIDE_FROM_ABI constexpr bool operator>(const variant<_Types...>& __lhs, const variant<_Types...>& __rhs) {
      |                                      ^
/usr/include/c++/v1/__memory/shared_ptr.h:1038:35: note: candidate template ignored: could not match 'shared_ptr' against 'basic_ostream'
 1038 | inline _LIBCPP_HIDE_FROM_ABI bool operator>(const shared_ptr<_Tp>& __x, const shared_ptr<_Up>& __y) _NOEXCEPT {
      |                                   ^
/usr/include/c++/v1/__memory/shared_ptr.h:1094:35: note: candidate template ignored: could not match 'shared_ptr' against 'basic_ostream'
 1094 | inline _LIBCPP_HIDE_FROM_ABI bool operator>(const shared_ptr<_Tp>& __x, nullptr_t) _NOEXCEPT {
      |                                   ^
/usr/include/c++/v1/__memory/shared_ptr.h:1099:35: note: candidate template ignored: could not match 'shared_ptr<_Tp>' against 'int'
 1099 | inline _LIBCPP_HIDE_FROM_ABI bool operator>(nullptr_t, const shared_ptr<_Tp>& __x) _NOEXCEPT {
      |                                   ^
/usr/include/c++/v1/optional:1030:38: note: candidate template ignored: could not match 'optional' against 'basic_ostream'
 1030 | _LIBCPP_HIDE_FROM_ABI constexpr bool operator>(const optional<_Tp>& __x, const optional<_Up>& __y) {
      |                                      ^
/usr/include/c++/v1/optional:1121:38: note: candidate template ignored: could not match 'optional' against 'basic_ostream'
 1121 | _LIBCPP_HIDE_FROM_ABI constexpr bool operator>(const optional<_Tp>& __x, nullopt_t) noexcept {
      |                                      ^
/usr/include/c++/v1/optional:1126:38: note: candidate template ignored: could not match 'optional<_Tp>' against 'int'
 1126 | _LIBCPP_HIDE_FROM_ABI constexpr bool operator>(nullopt_t, const optional<_Tp>&) noexcept {
      |                                      ^
/usr/include/c++/v1/optional:1225:38: note: candidate template ignored: could not match 'optional' against 'basic_ostream'
 1225 | _LIBCPP_HIDE_FROM_ABI constexpr bool operator>(const optional<_Tp>& __x, const _Up& __v) {
      |                                      ^
/usr/include/c++/v1/optional:1233:38: note: candidate template ignored: could not match 'optional<_Up>' against 'int'
 1233 | _LIBCPP_HIDE_FROM_ABI constexpr bool operator>(const _Tp& __v, const optional<_Up>& __x) {
      |                                      ^
/usr/include/c++/v1/string:3657:35: note: candidate template ignored: could not match 'basic_string' against 'basic_ostream'
 3657 | inline _LIBCPP_HIDE_FROM_ABI bool operator>(const basic_string<_CharT, _Traits, _Allocator>& __lhs,
      |                                   ^
/usr/include/c++/v1/string:3664:1: note: candidate template ignored: could not match 'basic_string' against 'basic_ostream'
 3664 | operator>(const basic_string<_CharT, _Traits, _Allocator>& __lhs, const _CharT* __rhs) _NOEXCEPT {
      | ^
/usr/include/c++/v1/string:3670:1: note: candidate template ignored: could not match 'const _CharT *' against 'ostream'
 3670 | operator>(const _CharT* __lhs, const basic_string<_CharT, _Traits, _Allocator>& __rhs) _NOEXCEPT {
      | ^
/usr/include/c++/v1/array:466:35: note: candidate template ignored: could not match 'array' against 'basic_ostream'
  466 | inline _LIBCPP_HIDE_FROM_ABI bool operator>(const array<_Tp, _Size>& __x, const array<_Tp, _Size>& __y) {
      |                                   ^
/usr/include/c++/v1/deque:2569:35: note: candidate template ignored: could not match 'deque' against 'basic_ostream'
 2569 | inline _LIBCPP_HIDE_FROM_ABI bool operator>(const deque<_Tp, _Allocator>& __x, const deque<_Tp, _Allocator>& __y) {
      |                                   ^
/usr/include/c++/v1/__vector/comparison.h:45:35: note: candidate template ignored: could not match 'vector' against 'basic_ostream'
   45 | inline _LIBCPP_HIDE_FROM_ABI bool operator>(const vector<_Tp, _Allocator>& __x, const vector<_Tp, _Allocator>& __y) {
      |                                   ^
/usr/include/c++/v1/queue:485:35: note: candidate template ignored: could not match 'queue' against 'basic_ostream'
  485 | inline _LIBCPP_HIDE_FROM_ABI bool operator>(const queue<_Tp, _Container>& __x, const queue<_Tp, _Container>& __y) {
      |                                   ^
/usr/include/c++/v1/stack:345:35: note: candidate template ignored: could not match 'stack' against 'basic_ostream'
  345 | inline _LIBCPP_HIDE_FROM_ABI bool operator>(const stack<_Tp, _Container>& __x, const stack<_Tp, _Container>& __y) {
      |                                   ^
1 warning and 1 error generated.
`,
    },
    {
        name: 'cout << 2 ^ 3 << endl',
        told: ['mistakeEndlInCalculation'],
        source: String.raw`#include <iostream>
using namespace std;
int main() {
    cout << 2 ^ 3 << endl;
}
`,
        messages: String.raw`maskdemo.cpp:4:22: error: reference to overloaded function could not be resolved; did you mean to call it?
    4 |     cout << 2 ^ 3 << endl;
      |                      ^~~~
/usr/include/c++/v1/__ostream/basic_ostream.h:542:62: note: possible target for call
  542 | _LIBCPP_HIDE_FROM_ABI inline basic_ostream<_CharT, _Traits>& endl(basic_ostream<_CharT, _Traits>& __os) {
      |                                                              ^
1 error generated.
`,
    },
    {
        name: 'cout << a ^ b << "\n"',
        told: ['mistakeEndlInCalculation'],
        source: String.raw`#include <iostream>
int main() {
    int a = 5, b = 3;
    std::cout << a ^ b << "\n";
}
`,
        messages: String.raw`maskdemo.cpp:4:24: error: invalid operands to binary expression ('int' and 'const char[2]')
    4 |     std::cout << a ^ b << "\n";
      |                      ~ ^  ~~~~
1 error generated.
`,
    },
    {
        name: 'cout << a & b << endl',
        told: ['mistakeEndlInCalculation'],
        source: String.raw`#include <iostream>
using namespace std;
int main() {
    int a = 5, b = 3;
    cout << a & b << endl;
}
`,
        messages: String.raw`maskdemo.cpp:5:22: error: reference to overloaded function could not be resolved; did you mean to call it?
    5 |     cout << a & b << endl;
      |                      ^~~~
/usr/include/c++/v1/__ostream/basic_ostream.h:542:62: note: possible target for call
  542 | _LIBCPP_HIDE_FROM_ABI inline basic_ostream<_CharT, _Traits>& endl(basic_ostream<_CharT, _Traits>& __os) {
      |                                                              ^
1 error generated.
`,
    },
    {
        name: 'cout << (a > b) ? a : b',
        told: ['mistakeConditionalAfterStream', null],
        source: String.raw`#include <iostream>
using namespace std;
int main() {
    int a = 5, b = 3;
    cout << (a > b) ? a : b;
}
`,
        messages: String.raw`maskdemo.cpp:5:21: warning: operator '?:' has lower precedence than '<<'; '<<' will be evaluated first [-Wparentheses]
    5 |     cout << (a > b) ? a : b;
      |     ~~~~~~~~~~~~~~~ ^
maskdemo.cpp:5:21: note: place parentheses around the '<<' expression to silence this warning
    5 |     cout << (a > b) ? a : b;
      |                     ^
      |     (              )
maskdemo.cpp:5:21: note: place parentheses around the '?:' expression to evaluate it first
    5 |     cout << (a > b) ? a : b;
      |                     ^
      |             (              )
maskdemo.cpp:5:27: warning: expression result unused [-Wunused-value]
    5 |     cout << (a > b) ? a : b;
      |                           ^
2 warnings generated.
`,
    },
    {
        name: 'a whole division where a fraction was meant',
        told: ['mistakeWholeDivision'],
        source: String.raw`#include <iostream>
int main() {
    double f = 98.6;
    double c = 5 / 9 * (f - 32);
    std::cout << c << '\n';
}
`,
        messages: String.raw``,
    },
    {
        name: 'a variable used before it has a value',
        told: ['mistakeNoValueYet'],
        source: String.raw`#include <iostream>
int main() {
    int count;
    count = count + 1;
    std::cout << count << '\n';
}
`,
        messages: String.raw`maskdemo.cpp:4:13: warning: variable 'count' is uninitialized when used here [-Wuninitialized]
    4 |     count = count + 1;
      |             ^~~~~
maskdemo.cpp:3:14: note: initialize the variable 'count' to silence this warning
    3 |     int count;
      |              ^
      |               = 0
1 warning generated.
`,
    },
    {
        name: '"Score: " + score',
        told: ['mistakeTextPlusNumber'],
        source: String.raw`#include <iostream>
int main() {
    int score = 7;
    std::cout << "Score: " + score << '\n';
}
`,
        messages: String.raw`maskdemo.cpp:4:28: warning: adding 'int' to a string does not append to the string [-Wstring-plus-int]
    4 |     std::cout << "Score: " + score << '\n';
      |                  ~~~~~~~~~~^~~~~~~
maskdemo.cpp:4:28: note: use array indexing to silence this warning
    4 |     std::cout << "Score: " + score << '\n';
      |                            ^
      |                  &         [      ]
1 warning generated.
`,
    },
    {
        name: 'x =+ 2',
        told: ['mistakeUnaryForCompound'],
        source: String.raw`#include <iostream>
int main() {
    int x = 1;
    x =+ 2;
    std::cout << x << '\n';
}
`,
        messages: String.raw`maskdemo.cpp:4:7: warning: use of unary operator that may be intended as compound assignment (+=)
    4 |     x =+ 2;
      |       ^~
1 warning generated.
`,
    },
    {
        name: 'a remainder of a double',
        told: ['mistakeRemainderOfFraction'],
        source: String.raw`#include <iostream>
int main() {
    double x = 7.5;
    std::cout << x % 2 << '\n';
}
`,
        messages: String.raw`maskdemo.cpp:4:20: error: invalid operands to binary expression ('double' and 'int')
    4 |     std::cout << x % 2 << '\n';
      |                  ~ ^ ~
1 error generated.
`,
    },
    {
        name: 'a semicolon after if (...)',
        told: ['mistakeEmptyBody'],
        source: String.raw`#include <iostream>
int main() {
    int x = 3;
    if (x > 5);
    {
        std::cout << "big\n";
    }
}
`,
        messages: String.raw`maskdemo.cpp:4:15: warning: if statement has empty body [-Wempty-body]
    4 |     if (x > 5);
      |               ^
maskdemo.cpp:4:15: note: put the semicolon on a separate line to silence this warning
1 warning generated.
`,
    },
    {
        name: 'a & 1 == 1',
        told: ['mistakePrecedence'],
        source: String.raw`#include <iostream>
int main() {
    int a = 3;
    std::cout << (a & 1 == 1) << '\n';
}
`,
        messages: String.raw`maskdemo.cpp:4:21: warning: & has lower precedence than ==; == will be evaluated first [-Wparentheses]
    4 |     std::cout << (a & 1 == 1) << '\n';
      |                     ^~~~~~~~
maskdemo.cpp:4:21: note: place parentheses around the '==' expression to silence this warning
    4 |     std::cout << (a & 1 == 1) << '\n';
      |                     ^
      |                       (     )
maskdemo.cpp:4:21: note: place parentheses around the & expression to evaluate it first
    4 |     std::cout << (a & 1 == 1) << '\n';
      |                     ^
      |                   (    )
1 warning generated.
`,
    },
    {
        name: 'a || b && c',
        told: ['mistakeAndWithinOr'],
        source: String.raw`#include <iostream>
int main() {
    bool a = true, b = false, c = false;
    if (a || b && c) {
        std::cout << "yes\n";
    }
}
`,
        messages: String.raw`maskdemo.cpp:4:16: warning: '&&' within '||' [-Wlogical-op-parentheses]
    4 |     if (a || b && c) {
      |           ~~ ~~^~~~
maskdemo.cpp:4:16: note: place parentheses around the '&&' expression to silence this warning
    4 |     if (a || b && c) {
      |                ^
      |              (     )
1 warning generated.
`,
    },
    {
        name: 'a char in double quotes',
        told: ['mistakeQuotes'],
        source: String.raw`#include <iostream>
int main() {
    char c = "a";
    std::cout << c << '\n';
}
`,
        messages: String.raw`maskdemo.cpp:3:10: error: cannot initialize a variable of type 'char' with an lvalue of type 'const char[2]'
    3 |     char c = "a";
      |          ^   ~~~
1 error generated.
`,
    },
    {
        name: 'a fraction put in an int',
        told: ['mistakeFractionDropped'],
        source: String.raw`#include <iostream>
int main() {
    int half = 3.7;
    std::cout << half << '\n';
}
`,
        messages: String.raw`maskdemo.cpp:3:16: warning: implicit conversion from 'double' to 'int' changes value from 3.7 to 3 [-Wliteral-conversion]
    3 |     int half = 3.7;
      |         ~~~~   ^~~
1 warning generated.
`,
    },
    {
        name: 'a variable changed twice in one expression',
        told: ['mistakeUnsequenced'],
        source: String.raw`#include <iostream>
int main() {
    int i = 1;
    i = i++ + ++i;
    std::cout << i << '\n';
}
`,
        messages: String.raw`maskdemo.cpp:4:10: warning: multiple unsequenced modifications to 'i' [-Wunsequenced]
    4 |     i = i++ + ++i;
      |          ^    ~~
1 warning generated.
`,
    },
    {
        name: 'no mistake of the table',
        told: [null],
        source: String.raw`#include <iostream>
int main() {
    int unused = 1;
    std::cout << 9 / 4 << ' ' << (98.6 - 32) * 5 / 9 << '\n';
}
`,
        messages: String.raw`maskdemo.cpp:3:9: warning: unused variable 'unused' [-Wunused-variable]
    3 |     int unused = 1;
      |         ^~~~~~
1 warning generated.
`,
    },
];
