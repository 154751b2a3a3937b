#include "dump_sink.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Below the size for which the C library maps memory of its own, which
// would cost two system calls for every dump.
constexpr size_t kBufferSize = 1 << 16;

// Whether the unit may be written as it is: printable ASCII, and for JSON
// neither a quote nor a backslash.
template <bool kJson>
inline bool IsPlain(char16_t c) {
    return c >= 0x20 && c <= 0x7E && (!kJson || (c != u'"' && c != u'\\'));
}

// Copies `count` units to bytes and tells whether every one was plain.
template <bool kJson>
bool CopyPlain(const char16_t* in, size_t count, char* out) {
    bool plain = true;
    size_t i = 0;
#ifdef __SSE2__
    // Eight units at a time: most cells are eight-digit hex texts.
    const __m128i below = _mm_set1_epi16(0x20);
    const __m128i above = _mm_set1_epi16(0x7E);
    const __m128i quote = _mm_set1_epi16(u'"');
    const __m128i backslash = _mm_set1_epi16(u'\\');
    for (; i + 8 <= count; i += 8) {
        __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        // A lane is non-zero where the unit lies below 0x20 or above 0x7E:
        // 0x20 - unit and unit - 0x7E, each saturated at 0.
        __m128i outside = _mm_or_si128(_mm_subs_epu16(below, units), _mm_subs_epu16(units, above));
        __m128i bad =
            _mm_xor_si128(_mm_cmpeq_epi16(outside, _mm_setzero_si128()), _mm_set1_epi16(-1));
        if (kJson)
            bad = _mm_or_si128(bad, _mm_or_si128(_mm_cmpeq_epi16(units, quote),
                                                 _mm_cmpeq_epi16(units, backslash)));
        plain &= _mm_movemask_epi8(bad) == 0;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(units, units));
    }
#endif
    // One pass that copies and notes any unit that is not plain, without a
    // branch per unit.
    for (; i < count; ++i) {
        plain &= IsPlain<kJson>(in[i]);
        out[i] = static_cast<char>(in[i]);
    }
    return plain;
}

// Appends the text, in quotes for JSON, when every unit is plain; else
// leaves the buffer as it was. A text too long for the buffer is left to the
// caller's general path.
template <bool kJson>
bool AppendPlain(OutputSink& sink, const std::u16string& text) {
    constexpr size_t kQuotes = kJson ? 2 : 0;
    size_t length = text.size() + kQuotes;
    if (length > sink.size) return false;
    if (length > sink.size - sink.used) FlushSink(sink);
    char* out = sink.buffer.get() + sink.used + kQuotes / 2;
    if (!CopyPlain<kJson>(text.data(), text.size(), out)) return false;
    if (kJson) {
        out[-1] = '"';
        out[text.size()] = '"';
    }
    sink.used += length;
    return true;
}

}  // namespace

OutputSink MakeOutputSink(ByteTarget& target) {
    OutputSink sink;
    sink.target = &target;
    sink.buffer.reset(new char[kBufferSize]);
    sink.size = kBufferSize;
    return sink;
}

void FlushSink(OutputSink& sink) {
    WriteBytes(*sink.target, sink.buffer.get(), sink.used);
    sink.used = 0;
}

void Emit(OutputSink& sink, std::string_view text) {
    if (text.size() > sink.size - sink.used) FlushSink(sink);
    if (text.size() > sink.size) {
        WriteBytes(*sink.target, text);
        return;
    }
    std::memcpy(sink.buffer.get() + sink.used, text.data(), text.size());
    sink.used += text.size();
}

bool EmitPlainAscii(OutputSink& sink, const std::u16string& text) {
    return AppendPlain<false>(sink, text);
}

bool EmitPlainJsonString(OutputSink& sink, const std::u16string& text) {
    return AppendPlain<true>(sink, text);
}
