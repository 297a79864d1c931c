// Linked into the programs that the lesson page's editor compiles, never
// into the lesson's own: what a program does whose behaviour C++ leaves
// undefined. The editor compiles the learner's source with clang's checks
// for signed overflow, shifts, division by zero, array indexes and a
// missing return (-fsanitize=..., see compiler/prepare.mjs), which call
// the functions here when a check fails, with the place in the source and
// the values involved. Each writes one line to standard error, in the
// compiler's own form ("maskdemo.cpp:6:15: runtime error: 2147483647 + 1
// does not fit in an int"), so that the page can mark the line as it
// marks a compiler's message, and stops the program with a trap.
//
// clang passes a value as a number the width of a pointer: the value
// itself when it fits, otherwise the address of the value. Its type comes
// with it: the kind (0 for an integer), the bit width and whether it is
// signed, and the type's name as the source spells it, in quotes.
//
// This file is compiled without the checks, and writes with write(2), so
// that reporting a fault cannot run into another one.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

struct Location {
    const char *file;
    std::uint32_t line;
    std::uint32_t column;
};

struct Type {
    std::uint16_t kind;
    std::uint16_t info;
    char name[1];
};

using Value = std::uintptr_t;

struct Overflow {
    Location where;
    const Type *type;
};

struct Shift {
    Location where;
    const Type *left;
    const Type *right;
};

struct Bounds {
    Location where;
    const Type *array;
    const Type *index;
};

struct Unreachable {
    Location where;
};

const unsigned KIND_INTEGER = 0;

bool isSigned(const Type *type)
{
    return type->kind == KIND_INTEGER && (type->info & 1) != 0;
}

unsigned bits(const Type *type)
{
    return type->kind == KIND_INTEGER ? 1u << (type->info >> 1) : 0;
}

// The type's name without its quotes.
void nameOf(const Type *type, char *out, std::size_t size)
{
    const char *name = type->name;
    std::size_t length = std::strlen(name);
    if (length >= 2 && name[0] == '\'' && name[length - 1] == '\'') {
        name += 1;
        length -= 2;
    }
    std::snprintf(out, size, "%.*s", static_cast<int>(length), name);
}

// "an int", "a long": the type's name after its article.
void withArticle(const Type *type, char *out, std::size_t size)
{
    char name[64];
    nameOf(type, name, sizeof name);
    const bool vowel = name[0] != '\0' && std::strchr("aeiou", name[0]) != nullptr;
    std::snprintf(out, size, "%s %s", vowel ? "an" : "a", name);
}

// The value, up to 64 bits, which are the widest integers that a
// learner's program has: its bits, sign-extended when its type is signed.
std::uint64_t raw(const Type *type, Value value)
{
    const unsigned width = bits(type);
    std::uint64_t bits64;
    if (width <= sizeof(Value) * 8) {
        bits64 = value;
    } else {
        std::memcpy(&bits64, reinterpret_cast<const void *>(value), sizeof bits64);
    }
    if (width > 0 && width < 64) {
        const std::uint64_t mask = (std::uint64_t{1} << width) - 1;
        bits64 &= mask;
        if (isSigned(type) && (bits64 >> (width - 1)) != 0) {
            bits64 |= ~mask;
        }
    }
    return bits64;
}

bool isNegative(const Type *type, Value value)
{
    return isSigned(type) && static_cast<std::int64_t>(raw(type, value)) < 0;
}

// The value as text.
void valueOf(const Type *type, Value value, char *out, std::size_t size)
{
    const unsigned width = bits(type);
    if (width == 0 || width > 64) {
        std::snprintf(out, size, "a value");
    } else if (isSigned(type)) {
        std::snprintf(out, size, "%lld", static_cast<long long>(raw(type, value)));
    } else {
        std::snprintf(out, size, "%llu", static_cast<unsigned long long>(raw(type, value)));
    }
}

[[noreturn]] void stop(const Location &where, const char *message)
{
    char line[512];
    const int length = std::snprintf(line, sizeof line, "%s:%u:%u: runtime error: %s\n",
        where.file ? where.file : "<unknown>", static_cast<unsigned>(where.line),
        static_cast<unsigned>(where.column), message);
    if (length > 0) {
        const std::size_t size = static_cast<std::size_t>(length) < sizeof line
            ? static_cast<std::size_t>(length) : sizeof line - 1;
        [[maybe_unused]] const ssize_t written = write(2, line, size);
    }
    __builtin_trap();
}

[[noreturn]] void overflow(const Overflow *data, Value left, Value right, const char *op)
{
    char a[32];
    char b[32];
    char type[80];
    char message[256];
    valueOf(data->type, left, a, sizeof a);
    valueOf(data->type, right, b, sizeof b);
    withArticle(data->type, type, sizeof type);
    std::snprintf(message, sizeof message, "%s %s %s does not fit in %s", a, op, b, type);
    stop(data->where, message);
}

} // namespace

// With -fno-sanitize-recover each check calls the function whose name
// ends in _abort; the others are the same, for a program compiled to go
// on, which this one does not.
extern "C" {

[[noreturn]] void __ubsan_handle_add_overflow_abort(const Overflow *data, Value left, Value right)
{
    overflow(data, left, right, "+");
}

[[noreturn]] void __ubsan_handle_sub_overflow_abort(const Overflow *data, Value left, Value right)
{
    overflow(data, left, right, "-");
}

[[noreturn]] void __ubsan_handle_mul_overflow_abort(const Overflow *data, Value left, Value right)
{
    overflow(data, left, right, "*");
}

[[noreturn]] void __ubsan_handle_negate_overflow_abort(const Overflow *data, Value old)
{
    char a[32];
    char type[80];
    char message[256];
    valueOf(data->type, old, a, sizeof a);
    withArticle(data->type, type, sizeof type);
    std::snprintf(message, sizeof message, "-(%s) does not fit in %s", a, type);
    stop(data->where, message);
}

// A division or a remainder by zero, or the one quotient of two signed
// numbers that does not fit: the most negative number divided by -1.
[[noreturn]] void __ubsan_handle_divrem_overflow_abort(const Overflow *data, Value left, Value right)
{
    char a[32];
    char b[32];
    char type[80];
    char message[256];
    valueOf(data->type, left, a, sizeof a);
    valueOf(data->type, right, b, sizeof b);
    withArticle(data->type, type, sizeof type);
    if (raw(data->type, right) == 0) {
        std::snprintf(message, sizeof message, "division by zero: %s divided by 0", a);
    } else {
        std::snprintf(message, sizeof message, "%s divided by %s does not fit in %s", a, b, type);
    }
    stop(data->where, message);
}

[[noreturn]] void __ubsan_handle_shift_out_of_bounds_abort(const Shift *data, Value left, Value right)
{
    char a[32];
    char b[32];
    char type[80];
    char message[256];
    valueOf(data->left, left, a, sizeof a);
    valueOf(data->right, right, b, sizeof b);
    withArticle(data->left, type, sizeof type);
    if (isNegative(data->right, right)) {
        std::snprintf(message, sizeof message, "a shift by %s, a negative count", b);
    } else {
        char count[32];
        std::snprintf(count, sizeof count, "%u", bits(data->left));
        if (raw(data->right, right) >= bits(data->left)) {
            std::snprintf(message, sizeof message,
                "a shift by %s, not less than the %s bits of %s", b, count, type);
        } else if (isNegative(data->left, left)) {
            std::snprintf(message, sizeof message, "%s << %s shifts a negative value left", a, b);
        } else {
            std::snprintf(message, sizeof message, "%s << %s does not fit in %s", a, b, type);
        }
    }
    stop(data->where, message);
}

[[noreturn]] void __ubsan_handle_out_of_bounds_abort(const Bounds *data, Value index)
{
    char at[32];
    char array[80];
    char message[256];
    valueOf(data->index, index, at, sizeof at);
    nameOf(data->array, array, sizeof array);
    std::snprintf(message, sizeof message, "index %s is out of bounds for %s", at, array);
    stop(data->where, message);
}

[[noreturn]] void __ubsan_handle_missing_return(const Unreachable *data)
{
    stop(data->where, "the end of a function that returns a value was reached without a return");
}

} // extern "C"
