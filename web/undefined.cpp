// Linked into the programs that the lesson page's editor compiles, never
// into the lesson's own: what a program does whose behaviour C++ leaves
// undefined. The editor compiles the learner's source with clang's checks
// (-fsanitize=..., see compiler/prepare.mjs), which call the functions
// here when a check fails, with the place in the source and the values
// involved. Each writes one line to standard error, in the compiler's own
// form, so that the page can mark the line as it marks a compiler's
// message, and stops the program with a trap.
//
// The line tells what happened in a fixed form that the page reads and
// words itself (run-program.js, messages.js), in any language: a kind
// and its values, each NAME="VALUE", a " or a \ in a value written \" or
// \\, and a value that cannot be told left out:
//
//   maskdemo.cpp:6:15: runtime error: overflow op="+" type="int" left="2147483647" right="1"
//
//   overflow            op (+, - or *), type, left, right
//   negate-overflow     type, value
//   division-by-zero    type, left (a division or a remainder by zero)
//   division-overflow   type, left, right (the most negative by -1)
//   shift-negative      count (a shift by a negative count)
//   shift-too-far       type, count, bits (a count not less than the bits)
//   shift-of-negative   left, count (a negative value shifted left)
//   shift-overflow      type, left, count (a result that does not fit)
//   index               type (the array's), index
//   missing-return      (none)
//   float-cast-overflow from, to (the types), value
//   null-pointer        access, type (the type pointed to)
//   bad-pointer         access, type, address
//   library-check       check, text (the C++ library's own check that
//                       failed, and the library's words for it)
//
// access is one of load, store, reference, member-access, member-call,
// constructor, cast and use.
//
// clang passes a value as a number the width of a pointer: the value
// itself when it fits, otherwise the address of the value. Its type comes
// with it: the kind (0 for an integer, 1 for a floating-point number), for
// an integer its bit width and whether it is signed, for a floating-point
// number its width, and the type's name as the source spells it, in quotes.
//
// This file is compiled without the checks, and writes with write(2), so
// that reporting a fault cannot run into another one.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

struct FloatCast {
    Location where;
    const Type *from;
    const Type *to;
};

struct Mismatch {
    Location where;
    const Type *type;
    unsigned char logAlignment;
    unsigned char checkKind;
};

const unsigned KIND_INTEGER = 0;
const unsigned KIND_FLOAT = 1;

bool isSigned(const Type *type)
{
    return type->kind == KIND_INTEGER && (type->info & 1) != 0;
}

unsigned bits(const Type *type)
{
    if (type->kind == KIND_INTEGER) {
        return 1u << (type->info >> 1);
    }
    return type->kind == KIND_FLOAT ? type->info : 0;
}

// The line that is written, built up in a buffer of its own.
class Line {
public:
    Line(const Location &where, const char *kind)
    {
        std::snprintf(text_, sizeof text_, "%s:%u:%u: runtime error: %s",
            where.file ? where.file : "<unknown>", static_cast<unsigned>(where.line),
            static_cast<unsigned>(where.column), kind);
        length_ = std::strlen(text_);
    }

    // NAME="VALUE", the value escaped; nothing for a value of null.
    Line &add(const char *name, const char *value)
    {
        if (value == nullptr) {
            return *this;
        }
        put(' ');
        for (const char *at = name; *at != '\0'; ++at) {
            put(*at);
        }
        put('=');
        put('"');
        for (const char *at = value; *at != '\0'; ++at) {
            if (*at == '"' || *at == '\\') {
                put('\\');
            }
            put(*at);
        }
        put('"');
        return *this;
    }

    // The type's name without its quotes.
    Line &add(const char *name, const Type *type)
    {
        char text[96];
        const char *spelt = type->name;
        std::size_t length = std::strlen(spelt);
        if (length >= 2 && spelt[0] == '\'' && spelt[length - 1] == '\'') {
            spelt += 1;
            length -= 2;
        }
        std::snprintf(text, sizeof text, "%.*s", static_cast<int>(length), spelt);
        return add(name, text);
    }

    Line &add(const char *name, unsigned long long number)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%llu", number);
        return add(name, text);
    }

    [[noreturn]] void stop()
    {
        put('\n');
        [[maybe_unused]] const ssize_t written = write(2, text_, length_);
        __builtin_trap();
    }

private:
    // The line's end is kept for its line end, which stop() puts there.
    void put(char character)
    {
        if (length_ < sizeof text_ - 1 || (character == '\n' && length_ < sizeof text_)) {
            text_[length_++] = character;
        }
    }

    char text_[512];
    std::size_t length_;
};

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

// A floating-point value: a float in the number itself, or a double where
// a pointer is as wide; a wider one, a long double, at its address.
double floatOf(const Type *type, Value value)
{
    const unsigned width = bits(type);
    if (width == 32) {
        float single;
        std::memcpy(&single, &value, sizeof single);
        return single;
    }
    if (width == 64) {
        double number;
        std::memcpy(&number, width <= sizeof(Value) * 8 ? static_cast<const void *>(&value)
            : reinterpret_cast<const void *>(value), sizeof number);
        return number;
    }
    return static_cast<double>(*reinterpret_cast<const long double *>(value));
}

// The value as text, in out: an integer in full, a floating-point number
// in the fewest digits that read back as it; null for a value that cannot
// be told.
const char *valueOf(const Type *type, Value value, char *out, std::size_t size)
{
    const unsigned width = bits(type);
    if (type->kind == KIND_FLOAT && width >= 32) {
        const double number = floatOf(type, value);
        for (int digits = 1; digits <= 17; ++digits) {
            std::snprintf(out, size, "%.*g", digits, number);
            if (width == 32 ? std::strtof(out, nullptr) == static_cast<float>(number)
                : std::strtod(out, nullptr) == number) {
                break;
            }
        }
        return out;
    }
    if (type->kind != KIND_INTEGER || width > 64) {
        return nullptr;
    }
    if (isSigned(type)) {
        std::snprintf(out, size, "%lld", static_cast<long long>(raw(type, value)));
    } else {
        std::snprintf(out, size, "%llu", static_cast<unsigned long long>(raw(type, value)));
    }
    return out;
}

// The value as text, for a line.
struct Text {
    Text(const Type *type, Value value) : text(valueOf(type, value, buffer, sizeof buffer)) {}
    char buffer[40];
    const char *text;
};

[[noreturn]] void overflow(const Overflow *data, Value left, Value right, const char *op)
{
    Line(data->where, "overflow").add("op", op).add("type", data->type)
        .add("left", Text(data->type, left).text).add("right", Text(data->type, right).text).stop();
}

// What a pointer was used for, by the kind of check that clang made.
const char *accessOf(unsigned checkKind)
{
    static const char *const names[] = {
        "load", "store", "reference", "member-access", "member-call", "constructor",
        "cast", "cast", "cast", "cast",
    };
    return checkKind < sizeof names / sizeof names[0] ? names[checkKind] : "use";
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
    Line(data->where, "negate-overflow").add("type", data->type).add("value", Text(data->type, old).text).stop();
}

// A division or a remainder by zero, or the one quotient of two signed
// numbers that does not fit: the most negative number divided by -1.
[[noreturn]] void __ubsan_handle_divrem_overflow_abort(const Overflow *data, Value left, Value right)
{
    if (raw(data->type, right) == 0) {
        Line(data->where, "division-by-zero").add("type", data->type)
            .add("left", Text(data->type, left).text).stop();
    }
    Line(data->where, "division-overflow").add("type", data->type)
        .add("left", Text(data->type, left).text).add("right", Text(data->type, right).text).stop();
}

[[noreturn]] void __ubsan_handle_shift_out_of_bounds_abort(const Shift *data, Value left, Value right)
{
    const Text count(data->right, right);
    if (isNegative(data->right, right)) {
        Line(data->where, "shift-negative").add("count", count.text).stop();
    }
    if (raw(data->right, right) >= bits(data->left)) {
        Line(data->where, "shift-too-far").add("type", data->left).add("count", count.text)
            .add("bits", bits(data->left)).stop();
    }
    if (isNegative(data->left, left)) {
        Line(data->where, "shift-of-negative").add("left", Text(data->left, left).text).add("count", count.text).stop();
    }
    Line(data->where, "shift-overflow").add("type", data->left).add("left", Text(data->left, left).text)
        .add("count", count.text).stop();
}

[[noreturn]] void __ubsan_handle_out_of_bounds_abort(const Bounds *data, Value index)
{
    Line(data->where, "index").add("type", data->array).add("index", Text(data->index, index).text).stop();
}

[[noreturn]] void __ubsan_handle_missing_return(const Unreachable *data)
{
    Line(data->where, "missing-return").stop();
}

[[noreturn]] void __ubsan_handle_float_cast_overflow_abort(const FloatCast *data, Value from)
{
    Line(data->where, "float-cast-overflow").add("from", data->from).add("to", data->to)
        .add("value", Text(data->from, from).text).stop();
}

// A pointer used for what it does not point to: with -fsanitize=null,
// the null pointer.
[[noreturn]] void __ubsan_handle_type_mismatch_v1_abort(const Mismatch *data, Value pointer)
{
    if (pointer == 0) {
        Line(data->where, "null-pointer").add("access", accessOf(data->checkKind)).add("type", data->type).stop();
    }
    char address[24];
    std::snprintf(address, sizeof address, "0x%llx", static_cast<unsigned long long>(pointer));
    Line(data->where, "bad-pointer").add("access", accessOf(data->checkKind)).add("type", data->type)
        .add("address", address).stop();
}

} // extern "C"

#if defined(_LIBCPP_VERSION) && __has_include(<__verbose_abort>)
#include <__verbose_abort>

// libc++'s checks of how a program uses it (its hardening, in its debug
// mode, which a check that fails calls this for, with "%s" and "FILE:LINE:
// libc++ Hardening assertion CHECK failed: TEXT"), and its other ways to
// stop a program, such as an exception thrown without exceptions, which
// are written as they are, as libc++'s own function writes them, before
// the program stops.
[[noreturn]] void std::__libcpp_verbose_abort(const char *format, ...) noexcept
{
    char message[400];
    std::va_list values;
    va_start(values, format);
    std::vsnprintf(message, sizeof message, format, values);
    va_end(values);
    static const char marker[] = ": libc++ Hardening assertion ";
    static const char failed[] = " failed: ";
    char *check = std::strstr(message, marker);
    char *text = check ? std::strstr(check, failed) : nullptr;
    if (text == nullptr) {
        [[maybe_unused]] const ssize_t written = write(2, message, std::strlen(message));
        std::abort();
    }
    *check = '\0';
    check += sizeof marker - 1;
    *text = '\0';
    text += sizeof failed - 1;
    text[std::strcspn(text, "\n")] = '\0';
    // The place is what comes before the check, FILE:LINE.
    char *colon = std::strrchr(message, ':');
    std::uint32_t line = 0;
    if (colon != nullptr) {
        *colon = '\0';
        line = static_cast<std::uint32_t>(std::strtoul(colon + 1, nullptr, 10));
    }
    const Location where{message, line, 0};
    Line(where, "library-check").add("check", check).add("text", text).stop();
}
#endif
