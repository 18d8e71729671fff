// text.cpp -- byte and character functions on UTF-8 byte strings.
#include "rb/text.h"

#include <algorithm>
#include <string>

namespace rb {

namespace {

// Functions on UTF-8 byte strings: counts and character positions walk the text one decoded
// sequence at a time, so each malformed byte counts as one character. Case changes and Trim touch
// only ASCII bytes, and the field and replace functions match raw bytes. DecodeUtf8 is the decoder
// behind Len, Mid, Left, Right and Asc, and Chr encodes the reverse way. Character positions and
// field numbers from callers start at 1.
std::size_t CharLength(const std::string &text, std::size_t i) {
    return DecodeUtf8(text, i).length;
}

// Byte offset of the character at 0-based character index `index` (text.size() past the end).
std::size_t ByteOffset(const std::string &text, std::int64_t index) {
    // An index of 0 or below gives 0. A decoded length never runs past the end, because a cut-off
    // sequence decodes as one byte. So an index past the end stops at text.size(). Example: "aé"
    // with index 2 is 1 + 2 = 3.
    std::size_t i = 0;
    for (; i < text.size() && index > 0; --index)
        i += CharLength(text, i);
    return i;
}

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

std::string NthField(const std::string &text, const std::string &separator, std::int32_t n) {
    if (n < 1)
        return {};
    // With no separator, the whole text is the one and only field.
    if (separator.empty())
        return n == 1 ? text : std::string();
    std::size_t start = 0;
    for (std::int32_t field = 1; field < n; ++field) {
        const std::size_t hit = text.find(separator, start);
        // When the text has fewer than n fields, the result is empty.
        if (hit == std::string::npos)
            return {};
        start = hit + separator.size();
    }
    const std::size_t hit = text.find(separator, start);
    // The last field runs to the end. Example: "a,b,c", ",", 2 gives start 2 and hit 3, so "b".
    return text.substr(start, hit == std::string::npos ? std::string::npos : hit - start);
}

std::int32_t CountFields(const std::string &text, const std::string &separator) {
    if (separator.empty())
        return 1;
    // Hits never overlap, and empty text counts as one field. Example: "aaa" split on "aa" counts
    // 2.
    std::int32_t count = 1;
    for (std::size_t hit = text.find(separator); hit != std::string::npos;
         hit = text.find(separator, hit + separator.size()))
        ++count;
    return count;
}

std::string Uppercase(const std::string &text) {
    std::string out = text;
    // Bytes of multi-byte characters fall outside 'a' to 'z' and stay as they are.
    std::transform(out.begin(), out.end(), out.begin(), AsciiUpper);
    return out;
}

std::string Lowercase(const std::string &text) {
    std::string out = text;
    std::transform(out.begin(), out.end(), out.begin(), AsciiLower);
    return out;
}

std::string ReplaceAllB(const std::string &text, const std::string &find,
                        const std::string &replacement) {
    // An empty pattern would match at every offset without moving forward, so the text is returned
    // unchanged.
    if (find.empty())
        return text;
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    // Searching goes on in the old text past each hit, so inserted text is never matched again.
    // Example: "aa" with "a" replaced by "aa" gives "aaaa".
    for (std::size_t hit = text.find(find); hit != std::string::npos;
         hit = text.find(find, start)) {
        out.append(text, start, hit - start);
        out += replacement;
        start = hit + find.size();
    }
    out.append(text, start, std::string::npos);
    return out;
}

std::string Concat(std::initializer_list<std::string_view> parts) {
    std::size_t size = 0;
    for (const std::string_view part : parts)
        size += part.size();
    std::string text;
    text.reserve(size);
    for (const std::string_view part : parts)
        text.append(part);
    return text;
}

Utf8Character DecodeUtf8(const std::string &text, std::size_t at) {
    // Callers pass `at` below text.size().
    const auto lead = static_cast<unsigned char>(text[at]);
    const Utf8Character malformed{1, lead, false};
    // The sequence's length and the smallest code point that needs it (anything smaller is
    // an overlong form). C0, C1 and F5 to FF never start a well-formed sequence.
    std::size_t length = 1;
    std::uint32_t value = lead;
    std::uint32_t smallest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1Fu;
        smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0Fu;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07u;
        smallest = 0x10000;
    } else if (lead >= 0x80) {
        return malformed;
    }
    // A sequence cut off by the end of the text is one malformed byte.
    if (text.size() - at < length)
        return malformed;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80)
            return malformed;
        // Example: C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9. That is at least 0x80, so é
        // takes 2 bytes.
        value = (value << 6) | (next & 0x3Fu);
    }
    // This rejects overlong forms such as E0 80 80 (value 0, below 0x800), values past 0x10FFFF,
    // and surrogates such as ED A0 80 (0xD800).
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return malformed;
    return {length, value, true};
}

std::int32_t Len(const std::string &text) {
    std::int32_t count = 0;
    for (std::size_t i = 0; i < text.size(); i += CharLength(text, i))
        ++count;
    return count;
}

std::int32_t LenB(const std::string &text) {
    // Longer texts are capped at the int32 maximum.
    return text.size() > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>(text.size());
}

std::string Mid(const std::string &text, std::int32_t start, std::int32_t count) {
    // A start below 1 counts as 1, and a start past the end gives an empty text.
    if (start < 1)
        start = 1;
    const std::size_t from = ByteOffset(text, start - 1);
    if (count < 0)
        return text.substr(from);
    std::size_t to = from;
    // Example: "héllo", 2, 2 gives from 1 and to 1 + 2 + 1 = 4, so "él".
    for (std::int32_t k = 0; k < count && to < text.size(); ++k)
        to += CharLength(text, to);
    return text.substr(from, to - from);
}

std::string Left(const std::string &text, std::int32_t count) {
    return count <= 0 ? std::string() : Mid(text, 1, count);
}

std::string Right(const std::string &text, std::int32_t count) {
    if (count <= 0)
        return {};
    const std::int32_t length = Len(text);
    // Example: "héllo", 2 gives length 5, so Mid from 4 gives "lo".
    return count >= length ? text : Mid(text, length - count + 1);
}

std::string Trim(const std::string &text) {
    // Only spaces and tabs are trimmed.
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string Chr(std::int32_t code) {
    std::string out;
    // Negative values, values past 0x10FFFF and surrogates give an empty string.
    if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return out;
    const auto c = static_cast<std::uint32_t>(code);
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        // Example: 0xE9 gives 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return out;
}

std::int32_t Asc(const std::string &text) {
    // A malformed first byte is returned as its own byte value.
    return text.empty() ? 0 : static_cast<std::int32_t>(DecodeUtf8(text, 0).codePoint);
}

const std::string &EndOfLine() {
    // The line ending is a lone LF.
    static const std::string eol = "\n";
    return eol;
}

Color RGB(std::int32_t red, std::int32_t green, std::int32_t blue) {
    // Each channel is clamped to 0..255. Example: RGB(300, -5, 128) gives 255, 0, 128.
    auto clamp = [](std::int32_t v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); };
    return Color{clamp(red), clamp(green), clamp(blue)};
}

} // namespace rb
