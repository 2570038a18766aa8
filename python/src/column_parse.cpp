#include "column_parse.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "argument_readers.h"

namespace korvane_date_python {
namespace {

// The `length` UCS-4 characters at `item` narrowed to one byte each into
// `out`: true when every one is ASCII (else `out` holds nothing of use);
// `nul` when one is U+0000. Eight characters a round where SSE2 is there
// (every x86-64), one at a time elsewhere and for the rest.
bool narrowAscii(const char* item, std::ptrdiff_t length, char* out, bool& nul) {
    std::uint32_t any = 0;
    unsigned noNul = 1;
    std::ptrdiff_t c = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i anyWide = zero;
    __m128i nulWide = zero;
    const auto narrowEight = [&](std::ptrdiff_t from) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(item + 4 * from));
        const __m128i high =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(item + 4 * from + 16));
        anyWide = _mm_or_si128(anyWide, _mm_or_si128(low, high));
        nulWide = _mm_or_si128(
            nulWide, _mm_or_si128(_mm_cmpeq_epi32(low, zero), _mm_cmpeq_epi32(high, zero)));
        // Exact for ASCII, the only case whose bytes are kept.
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(low, high), zero);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + from), bytes);
    };
    for (; c + 8 <= length; c += 8) {
        narrowEight(c);
    }
    // The last characters as the last eight, again in part.
    if (c > 0 && c < length) {
        narrowEight(length - 8);
        c = length;
    }
    const __m128i above = _mm_andnot_si128(_mm_set1_epi32(0x7F), anyWide);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(above, zero)) != 0xFFFF) any = 0x80;
    if (_mm_movemask_epi8(nulWide) != 0) noNul = 0;
#endif
    for (; c < length; ++c) {
        std::uint32_t code = 0;
        std::memcpy(&code, item + 4 * c, 4);
        any |= code;
        noNul &= static_cast<unsigned>(code != 0);
        out[c] = static_cast<char>(code);
    }
    nul = noNul == 0;
    return any < 0x80;
}

#if KORVANE_TIMESTAMPS_SSE2
// Sixteen UCS-4 characters as bytes: exact for ASCII; any other value
// saturates to a byte of 0x80 or above, or to 0.
__m128i narrowSixteen(const char* item) {
    const auto at = [item](std::ptrdiff_t k) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(item + 16 * k));
    };
    return _mm_packus_epi16(_mm_packs_epi32(at(0), at(1)), _mm_packs_epi32(at(2), at(3)));
}
#endif

constexpr std::int64_t notATime = std::numeric_limits<std::int64_t>::min(); // NaT

// Items between two looks for a pending signal (Ctrl-C): with the GIL held,
// and with it released, where taking it back costs more.
constexpr Py_ssize_t heldStretch = 4096;
constexpr Py_ssize_t releasedStretch = 65536;

// Fewer items than this a thread are not worth starting one.
constexpr Py_ssize_t smallestShare = 16384;

// One thread's part of a column, and what it found.
struct Share {
    Py_ssize_t begin = 0;
    Py_ssize_t end = 0;
    std::string scratch; // the copy the layer may cut
    std::string text;    // an item made a terminated text
    std::unique_ptr<ts::ZoneCursor> cursor;
    OffsetsSeen offsets;
    ItemFailure failure;
    std::vector<Py_ssize_t> later;  // items that need Python to be read
    std::vector<Py_ssize_t> unread; // items coerced to NaT, under keepUnread
    bool noMemory = false;
};

// The shares of `count` items for `threads` threads, each with its own
// cursor over the zone.
std::vector<Share> sharesOf(const ColumnJob& job, Py_ssize_t count) {
    const Py_ssize_t most = std::max<Py_ssize_t>(1, count / smallestShare);
    const Py_ssize_t shares = std::min<Py_ssize_t>(std::max(job.threads, 1), most);
    std::vector<Share> result(static_cast<std::size_t>(shares));
    for (Py_ssize_t k = 0; k < shares; ++k) {
        Share& share = result[static_cast<std::size_t>(k)];
        share.begin = count * k / shares;
        share.end = count * (k + 1) / shares;
        if (job.rules.zone != nullptr) {
            share.cursor = std::make_unique<ts::ZoneCursor>(*job.rules.zone);
        }
    }
    return result;
}

// The texts pandas takes as a missing value, not a time: what
// `astype(str)` writes for NaT and NaN, and the empty text.
bool isMissingWord(const char* text, std::size_t size) {
    if (size == 0) return true;
    if (size != 3) return false;
    constexpr const char* words[] = {"NaT", "nat", "NAT", "nan", "NaN", "NAN"};
    return std::any_of(std::begin(words), std::end(words),
                       [text](const char* word) { return std::memcmp(text, word, 3) == 0; });
}

// The fewest bytes a text `format` reads can have: a byte for each
// literal and each directive but those of white space, which may match
// none. A mixed column's item shorter than that is passed to the next
// format unread, since failing a format costs more than reading one.
std::size_t shortestText(const ts::CheckedFormat& format) {
    std::size_t bytes = 0;
    for (const ts::FormatElement& e : format.parsed.elements) {
        const char conversion = format.text[e.end - 1];
        const bool blank = e.kind == ts::FormatElement::Kind::whiteSpace ||
                           (e.kind == ts::FormatElement::Kind::directive &&
                            (conversion == 'n' || conversion == 't'));
        bytes += blank ? 0 : 1;
    }
    return bytes;
}

// Stores an item's value or why it has none; false once the column must
// stop at it.
class ItemTaker {
  public:
    ItemTaker(const ColumnJob& job, Share& share)
        : job_(job), share_(share),
          iso_(job.rules.exact && job.format.dateRule == ts::DateRule::asRead &&
                       !job.format.aware
                   ? job.format.whole.isoAlone()
                   : nullptr) {
        if (job.otherCount != 0) {
            shortest_.push_back(shortestText(job.format));
            for (std::size_t k = 0; k < job.otherCount; ++k) {
                shortest_.push_back(shortestText(*job.others[k]));
            }
        }
    }

    // An item of exactly the width of the format's ISO 8601 block, read by
    // the block alone where it can: `text` needs no terminator. False when
    // the item must be taken as any other.
    bool tookIso(Py_ssize_t i, const char* text, std::size_t size) {
        if (iso_ == nullptr || size != iso_->width) return false;
        tm t;
        return iso_->read(text, t) != nullptr &&
               ts::isoItemValue(t, share_.cursor.get(), job_.rules, job_.out[i]);
    }

    // The same for a "U" item of `length` characters, narrowed in
    // registers: a character past ASCII or a NUL never reads as one of
    // the block's bytes, so the block refuses it.
    bool tookIsoWide(Py_ssize_t i, const char* item, Py_ssize_t length) {
#if KORVANE_TIMESTAMPS_SSE2
        if (iso_ == nullptr || length != iso_->width) return false;
        const auto code = [item](Py_ssize_t c) {
            std::uint32_t value = 0;
            std::memcpy(&value, item + 4 * c, 4);
            return static_cast<int>(value & 0xFF);
        };
        const int second = (code(17) - '0') * 10 + (code(18) - '0');
        tm t;
        return iso_->readVectors(narrowSixteen(item), narrowSixteen(item + 4 * (length - 16)),
                                 second, t) &&
               ts::isoItemValue(t, share_.cursor.get(), job_.rules, job_.out[i]);
#else
        (void)i;
        (void)item;
        (void)length;
        return false;
#endif
    }

    // The width of the format's ISO 8601 block, or -1.
    Py_ssize_t isoWidth() const { return iso_ != nullptr ? iso_->width : -1; }

    bool take(Py_ssize_t i, const char* text, std::size_t size) {
        if (tookIso(i, text, size)) return true;
        if (isMissingWord(text, size)) return missing(i);
        ts::TextTime time;
        const ts::ItemOutcome outcome =
            job_.otherCount == 0
                ? ts::parseItem(job_.format, job_.rules, share_.cursor.get(), text, size,
                                share_.scratch, job_.out[i], time)
                : takeMixed(i, text, size, time);
        if (outcome == ts::ItemOutcome::value) {
            if (time.hasOffset) share_.offsets.note(i, time.offset, time.namedZone);
            return true;
        }
        job_.out[i] = notATime;
        if (outcome == ts::ItemOutcome::missing) return true;
        if (job_.coerce && outcome != ts::ItemOutcome::repeated &&
            outcome != ts::ItemOutcome::skipped) {
            return coerced(i);
        }
        return stop(i, outcome);
    }

    // An item that is no text: NaT under coerce.
    bool refuse(Py_ssize_t i) {
        job_.out[i] = notATime;
        return job_.coerce ? coerced(i) : stop(i, ts::ItemOutcome::noMatch);
    }

    bool missing(Py_ssize_t i) {
        job_.out[i] = notATime;
        return true;
    }

  private:
    // An outcome another format of a mixed column may change: no time read.
    static bool unread(ts::ItemOutcome outcome) {
        return outcome == ts::ItemOutcome::noMatch || outcome == ts::ItemOutcome::noTime ||
               outcome == ts::ItemOutcome::outOfRange;
    }

    // An item of a mixed column: the first of its formats that reads it;
    // where none does, the first format's outcome, which its error names.
    // Apart, so that the usual column's loop stays as small as it was.
#if defined(__GNUC__)
    __attribute__((noinline))
#endif
    ts::ItemOutcome takeMixed(Py_ssize_t i, const char* text, std::size_t size,
                              ts::TextTime& time) {
        const ts::ItemOutcome first =
            size < shortest_[0] ? ts::ItemOutcome::noMatch
                                : ts::parseItem(job_.format, job_.rules, share_.cursor.get(),
                                                text, size, share_.scratch, job_.out[i], time);
        if (!unread(first)) return first;
        for (std::size_t k = 0; k < job_.otherCount; ++k) {
            if (size < shortest_[k + 1]) continue;
            const ts::ItemOutcome outcome =
                ts::parseItem(*job_.others[k], job_.rules, share_.cursor.get(), text, size,
                              share_.scratch, job_.out[i], time);
            if (!unread(outcome)) return outcome;
        }
        return first;
    }

    bool coerced(Py_ssize_t i) {
        if (job_.keepUnread) share_.unread.push_back(i);
        return true;
    }

    bool stop(Py_ssize_t i, ts::ItemOutcome outcome) {
        share_.failure.index = i;
        share_.failure.outcome = outcome;
        return false;
    }

    const ColumnJob& job_;
    Share& share_;
    const ts::FastPlan::IsoBlock* iso_;
    std::vector<std::size_t> shortest_; // of each format, for a mixed column
};

// numpy aligns an object array's pointers, as a list's are.
PyObject* objectAt(const ObjectItems& items, Py_ssize_t i) {
    return *reinterpret_cast<PyObject* const*>(items.base + i * items.stride);
}

enum class ObjectKind { text, missing, later };

// What an item is, from its type and value alone, so that no Python code
// runs and the GIL need not be held: an ASCII str or a bytes is read where
// it lies; None, the missing singletons and a NaN float are missing; the
// rest (a str with other characters, other objects) is read with Python.
ObjectKind kindOf(const ColumnJob& job, PyObject* item, const char*& text, Py_ssize_t& size) {
    if (PyUnicode_Check(item)) {
        if (!PyUnicode_IS_COMPACT_ASCII(item)) return ObjectKind::later;
        text = static_cast<const char*>(PyUnicode_DATA(item));
        size = PyUnicode_GET_LENGTH(item);
    } else if (PyBytes_Check(item)) {
        text = PyBytes_AS_STRING(item);
        size = PyBytes_GET_SIZE(item);
    } else if (item == Py_None || item == job.missing[0] || item == job.missing[1] ||
               (PyFloat_CheckExact(item) && std::isnan(PyFloat_AS_DOUBLE(item)))) {
        return ObjectKind::missing;
    } else {
        return ObjectKind::later;
    }
    // A NUL in a text is refused with Python's words; matching all of the
    // text, a parse could never pass it anyway.
    if (!job.rules.exact && size > 0 &&
        std::memchr(text, '\0', static_cast<std::size_t>(size)) != nullptr) {
        return ObjectKind::later;
    }
    return ObjectKind::text;
}

// Whether an item that is no text is a missing value: anything unequal to
// itself (NaN of any float or Decimal, NaT) besides the kinds above.
bool isMissing(PyObject* item) {
    if (PyFloat_Check(item)) return PyFloat_AS_DOUBLE(item) != PyFloat_AS_DOUBLE(item);
    PyObject* unequal = PyObject_RichCompare(item, item, Py_NE);
    if (unequal == nullptr) {
        PyErr_Clear();
        return false;
    }
    const int truth = PyObject_IsTrue(unequal);
    Py_DECREF(unequal);
    if (truth < 0) PyErr_Clear();
    return truth == 1;
}

// An item that needs Python, with the GIL held.
bool takeWithPython(const ColumnJob& job, ItemTaker& taker, PyObject* item, Py_ssize_t i) {
    if (PyUnicode_Check(item) || PyBytes_Check(item)) {
        Py_ssize_t size = 0;
        const char* text = bytesOf(item, size, "an item");
        if (text == nullptr) {
            PyErr_Clear();
            return taker.refuse(i);
        }
        return taker.take(i, text, static_cast<std::size_t>(size));
    }
    if (item == Py_None || item == job.missing[0] || item == job.missing[1] || isMissing(item)) {
        return taker.missing(i);
    }
    return taker.refuse(i);
}

// Items [from, to) of an object column; those that need Python are noted
// for later unless `withPython` (the GIL is held). False once one stops the
// column.
bool takeObjects(const ColumnJob& job, const ObjectItems& items, Share& share, Py_ssize_t from,
                 Py_ssize_t to, bool withPython) {
    ItemTaker taker(job, share);
    for (Py_ssize_t i = from; i < to; ++i) {
        PyObject* item = objectAt(items, i);
        const char* text = nullptr;
        Py_ssize_t size = 0;
        bool going = true;
        switch (kindOf(job, item, text, size)) {
        case ObjectKind::text:
            going = taker.take(i, text, static_cast<std::size_t>(size));
            break;
        case ObjectKind::missing:
            going = taker.missing(i);
            break;
        case ObjectKind::later:
            if (withPython) {
                going = takeWithPython(job, taker, item, i);
            } else {
                job.out[i] = notATime;
                share.later.push_back(i);
            }
            break;
        }
        if (!going) return false;
    }
    return true;
}

// A "U" item as UTF-8 in `text`: false for a NUL before its end or a code
// point that is no character.
bool encodeUcs4(const char* item, Py_ssize_t length, std::string& text) {
    text.clear();
    for (Py_ssize_t c = 0; c < length; ++c) {
        std::uint32_t code = 0;
        std::memcpy(&code, item + 4 * c, 4);
        if (code == 0) return false;
        if (code < 0x80) {
            text += static_cast<char>(code);
        } else if (code < 0x800) {
            text += static_cast<char>(0xC0 | (code >> 6));
            text += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            if (code >= 0xD800 && code < 0xE000) return false;
            text += static_cast<char>(0xE0 | (code >> 12));
            text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x110000) {
            text += static_cast<char>(0xF0 | (code >> 18));
            text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            return false;
        }
    }
    return true;
}

// Items [from, to) of a fixed-width array. numpy pads an item with NULs at
// its end; a NUL before other characters is part of the text, which is
// refused, as for a list's str. An item shorter than the width is read where
// it lies (a NUL follows it); one that fills it is copied and terminated; a
// "U" item is narrowed to bytes, ASCII at one byte a character.
bool takeFixedWidth(const ColumnJob& job, const FixedWidthItems& items, Share& share,
                    Py_ssize_t from, Py_ssize_t to) {
    ItemTaker taker(job, share);
    const Py_ssize_t width = items.width;
    std::string& text = share.text;
    if (text.size() < static_cast<std::size_t>(width) + 1) {
        text.resize(static_cast<std::size_t>(width) + 1);
    }
    char* const copy = &text[0];
    // "S" items as wide as the format's ISO 8601 block, the usual column:
    // each read by the block in a loop of its own, the rest as below.
    const bool isoWide =
        items.kind == FixedWidthItems::Kind::bytes && taker.isoWidth() == width;
    for (Py_ssize_t i = from; i < to; ++i) {
        const char* item = items.base + i * items.stride;
        if (isoWide && taker.tookIso(i, item, static_cast<std::size_t>(width))) continue;
        bool going = true;
        if (items.kind == FixedWidthItems::Kind::bytes) {
            Py_ssize_t length = width;
            while (length > 0 && item[length - 1] == '\0') {
                --length;
            }
            // Matching all of an item, a parse never passes a NUL in it, so
            // only a search looks for one first.
            if (!job.rules.exact && length > 0 &&
                std::memchr(item, '\0', static_cast<std::size_t>(length)) != nullptr) {
                going = taker.refuse(i);
            } else if (length < width) {
                going = taker.take(i, item, static_cast<std::size_t>(length));
            } else if (!isoWide && taker.tookIso(i, item, static_cast<std::size_t>(width))) {
                going = true;
            } else {
                std::memcpy(copy, item, static_cast<std::size_t>(width));
                copy[width] = '\0';
                going = taker.take(i, copy, static_cast<std::size_t>(width));
            }
        } else {
            std::uint32_t code = 0;
            Py_ssize_t length = width;
            while (length > 0 && (std::memcpy(&code, item + 4 * (length - 1), 4), code == 0)) {
                --length;
            }
            bool nul = false;
            if (taker.tookIsoWide(i, item, length)) {
                going = true;
            } else if (narrowAscii(item, length, copy, nul)) {
                copy[length] = '\0';
                going =
                    nul ? taker.refuse(i) : taker.take(i, copy, static_cast<std::size_t>(length));
            } else {
                std::string encoded;
                going = encodeUcs4(item, length, encoded)
                            ? taker.take(i, encoded.c_str(), encoded.size())
                            : taker.refuse(i);
            }
        }
        if (!going) return false;
    }
    return true;
}

// Runs `work(share, from, to)` over every share, a native thread a share and
// the first on this one, which looks for Ctrl-C between its stretches with
// the GIL (released meanwhile if `releaseGil`); a signal stops every share.
// A share stops at the first item that stops the column. False with the
// signal's exception or MemoryError set.
template <typename Work> bool runShares(std::vector<Share>& shares, bool releaseGil, Work work) {
    std::atomic<bool> halt{false};
    const auto runShare = [&](Share& share) {
        try {
            for (Py_ssize_t from = share.begin; from < share.end && !halt.load();
                 from += releasedStretch) {
                if (!work(share, from, std::min(share.end, from + releasedStretch))) return;
            }
        } catch (const std::bad_alloc&) {
            share.noMemory = true;
        }
    };
    std::vector<std::thread> workers;
    std::size_t started = 1;
    PyThreadState* state = releaseGil ? PyEval_SaveThread() : nullptr;
    try {
        for (; started < shares.size(); ++started) {
            workers.emplace_back(runShare, std::ref(shares[started]));
        }
    } catch (const std::system_error&) {
        // No more threads: this one runs what is left after its own share.
    } catch (const std::bad_alloc&) {
    }
    bool interrupted = false;
    Share& own = shares.front();
    try {
        for (Py_ssize_t from = own.begin; from < own.end && !interrupted; from += releasedStretch) {
            const bool going = work(own, from, std::min(own.end, from + releasedStretch));
            if (releaseGil) PyEval_RestoreThread(state);
            interrupted = PyErr_CheckSignals() != 0;
            if (releaseGil) state = PyEval_SaveThread();
            if (!going) break;
        }
    } catch (const std::bad_alloc&) {
        own.noMemory = true;
    }
    if (interrupted) halt.store(true);
    for (std::thread& worker : workers) {
        worker.join();
    }
    for (std::size_t k = started; k < shares.size() && !interrupted; ++k) {
        runShare(shares[k]);
    }
    if (releaseGil) PyEval_RestoreThread(state);
    if (interrupted) return false;
    for (const Share& share : shares) {
        if (share.noMemory) {
            PyErr_NoMemory();
            return false;
        }
    }
    return true;
}

// The shares' findings in item order: the first item that stops the
// column, the first offset and the first other one.
void gather(const std::vector<Share>& shares, ColumnResult& result) {
    for (const Share& share : shares) {
        result.unread.insert(result.unread.end(), share.unread.begin(), share.unread.end());
    }
    // Items read with Python after the threads come last among the shares.
    std::sort(result.unread.begin(), result.unread.end());
    for (const Share& share : shares) {
        if (share.failure.index >= 0 &&
            (result.failure.index < 0 || share.failure.index < result.failure.index)) {
            result.failure = share.failure;
        }
        const OffsetsSeen& seen = share.offsets;
        if (seen.firstAt >= 0 &&
            (result.offsets.firstAt < 0 || seen.firstAt < result.offsets.firstAt)) {
            result.offsets.firstAt = seen.firstAt;
            result.offsets.first = seen.first;
            result.offsets.firstZone = seen.firstZone;
        }
    }
    // The first other offset is a share's first one where that differs from
    // the column's first, else the share's own first other one.
    OffsetsSeen& all = result.offsets;
    all.otherAt = -1;
    for (const Share& share : shares) {
        const OffsetsSeen& seen = share.offsets;
        if (seen.firstAt < 0) continue;
        const bool firstDiffers = seen.first != all.first || seen.firstZone != all.firstZone;
        const Py_ssize_t at = firstDiffers ? seen.firstAt : seen.otherAt;
        if (at >= 0 && (all.otherAt < 0 || at < all.otherAt)) {
            all.otherAt = at;
            all.other = firstDiffers ? seen.first : seen.other;
            all.otherZone = firstDiffers ? seen.firstZone : seen.otherZone;
        }
    }
}

} // namespace

FixedWidthItems fixedWidthOf(const Py_buffer& view) {
    FixedWidthItems result;
    if (view.ndim != 1 || view.format == nullptr || view.strides == nullptr) return result;
    const char* f = view.format;
    if (*f == '<' || *f == '=' || *f == '|') ++f;
    Py_ssize_t count = 0;
    const char* digits = f;
    while (*f >= '0' && *f <= '9') {
        count = count * 10 + (*f++ - '0');
    }
    if (f == digits) count = 1;
    if (f[0] == 's' && f[1] == '\0' && view.itemsize == count) {
        result.kind = FixedWidthItems::Kind::bytes;
    } else if (f[0] == 'w' && f[1] == '\0' && view.itemsize == 4 * count) {
        result.kind = FixedWidthItems::Kind::ucs4;
    } else {
        return result;
    }
    result.base = static_cast<const char*>(view.buf);
    result.stride = view.strides[0];
    result.width = count;
    result.count = view.shape[0];
    return result;
}

bool parseFixedWidthColumn(const ColumnJob& job, const FixedWidthItems& items,
                           ColumnResult& result) {
    std::vector<Share> shares = sharesOf(job, items.count);
    if (!runShares(shares, true, [&](Share& share, Py_ssize_t from, Py_ssize_t to) {
            return takeFixedWidth(job, items, share, from, to);
        })) {
        return false;
    }
    gather(shares, result);
    return true;
}

bool parseObjectColumn(const ColumnJob& job, const ObjectItems& items, ColumnResult& result) {
    std::vector<Share> shares = sharesOf(job, items.count);
    if (shares.size() == 1) {
        // One thread: the GIL stays held, and what needs Python is read as
        // it comes.
        Share& share = shares.front();
        for (Py_ssize_t from = 0; from < items.count; from += heldStretch) {
            const bool going = takeObjects(job, items, share, from,
                                           std::min(items.count, from + heldStretch), true);
            if (!going) break;
            if (PyErr_CheckSignals() != 0) return false;
        }
        gather(shares, result);
        return true;
    }
    // Several: this thread keeps the GIL, so that no Python code can change
    // the column or free an item while the threads read the items where they
    // lie; what needs Python is read afterwards, in item order.
    if (!runShares(shares, false, [&](Share& share, Py_ssize_t from, Py_ssize_t to) {
            return takeObjects(job, items, share, from, to, false);
        })) {
        return false;
    }
    gather(shares, result);
    Share afterwards;
    if (job.rules.zone != nullptr) {
        afterwards.cursor = std::make_unique<ts::ZoneCursor>(*job.rules.zone);
    }
    ItemTaker taker(job, afterwards);
    bool going = true;
    for (std::size_t k = 0; k < shares.size() && going; ++k) {
        for (const Py_ssize_t i : shares[k].later) {
            if (result.failure.index >= 0 && i > result.failure.index) break;
            going = takeWithPython(job, taker, objectAt(items, i), i);
            if (!going) break;
        }
    }
    shares.push_back(std::move(afterwards));
    result = ColumnResult{};
    gather(shares, result);
    return true;
}

} // namespace korvane_date_python
