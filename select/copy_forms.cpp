// Formatting copied bytes as text, piece by piece.
#include "select/copy_forms.h"

#include <cstring>

#include "display/base64.h"

namespace {

using qsys::display::EncodeBase64;

// Builds the text of a copy in a caller's buffer that must be large enough, since nothing here
// checks its size. BeginCopy resets the writer, FormatCopyPiece takes the bytes in order, and
// FinishCopy closes the text. The writer's running count places separators and rows across pieces,
// and its carry does the same for Base64 groups. No terminating zero is added.
const char kHexDigits[] = "0123456789abcdef";
// A C array row holds this many bytes.
constexpr uint64_t kArrayRowBytes = 12;

char* PutHex(char* out, uint8_t byte) {
    out[0] = kHexDigits[byte >> 4];
    out[1] = kHexDigits[byte & 15];
    return out + 2;
}

// The decimal digits of value, at out.
char* PutDecimal(char* out, uint64_t value) {
    // The largest 64-bit value, 18446744073709551615, has exactly 20 digits.
    char digits[20];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) *out++ = digits[--n];
    return out;
}

char* PutText(char* out, const char* text) {
    size_t length = strlen(text);
    memcpy(out, text, length);
    return out + length;
}

char* FormatByte(CopyWriter& writer, uint8_t byte, char* out) {
    // The index counts from the start of the copy, not of the piece, so a piece boundary leaves no
    // mark in the text.
    const uint64_t index = writer.written++;
    switch (writer.form) {
    case kCopyHexPairs:
        if (index > 0) *out++ = ' ';
        return PutHex(out, byte);
    case kCopyPlainHex:
        return PutHex(out, byte);
    case kCopyCArray:
        // Bytes 0, 12, 24 and so on open a row. The comma comes before a byte rather than after
        // it, so the last one has none trailing.
        if (index % kArrayRowBytes == 0) out = PutText(out, index == 0 ? "\n    " : ",\n    ");
        else out = PutText(out, ", ");
        out = PutText(out, "0x");
        return PutHex(out, byte);
    case kCopyBase64:   // formatted by groups in FormatCopyPiece
        return out;
    case kCopyText:
        // A backslash is escaped too, so that the text reads back unambiguously.
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            *out++ = static_cast<char>(byte);
            return out;
        }
        out = PutText(out, "\\x");
        return PutHex(out, byte);
    }
    return out;
}

}  // namespace

void BeginCopy(CopyWriter& writer, CopyForm form, uint64_t total) {
    writer = CopyWriter{};
    writer.form = form;
    writer.total = total;
}

size_t FormatCopyPiece(CopyWriter& writer, const uint8_t* bytes, size_t count, char* out) {
    char* start = out;
    if (writer.form == kCopyCArray && writer.written == 0 && count > 0) {
        out = PutText(out, "unsigned char data[");
        out = PutDecimal(out, writer.total);
        out = PutText(out, "] = {");
    }
    if (writer.form == kCopyBase64) {
        size_t i = 0;
        // Complete a group the last piece began.
        while (writer.carried > 0 && writer.carried < 3 && i < count) writer.carry[writer.carried++] = bytes[i++];
        if (writer.carried == 3) {
            out += EncodeBase64(writer.carry, 3, out);
            writer.carried = 0;
        }
        // Only whole groups are encoded here, as padding may stand only at the end. A first piece
        // of 65,536 bytes encodes 65,535 and carries 1; the next one takes 2 bytes to complete
        // that group.
        size_t whole = (count - i) / 3 * 3;
        out += EncodeBase64(bytes + i, whole, out);
        i += whole;
        while (i < count) writer.carry[writer.carried++] = bytes[i++];
        writer.written += count;
        return static_cast<size_t>(out - start);
    }
    for (size_t i = 0; i < count; ++i) out = FormatByte(writer, bytes[i], out);
    return static_cast<size_t>(out - start);
}

size_t FinishCopy(CopyWriter& writer, char* out) {
    char* start = out;
    if (writer.form == kCopyBase64 && writer.carried > 0) {
        out += EncodeBase64(writer.carry, writer.carried, out);
        writer.carried = 0;
    }
    if (writer.form == kCopyCArray) {
        // No byte came, so FormatCopyPiece never wrote the opening.
        if (writer.written == 0) out = PutText(out, "unsigned char data[0] = {");
        out = PutText(out, "\n};\n");
    }
    return static_cast<size_t>(out - start);
}
