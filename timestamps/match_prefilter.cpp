#include "match_prefilter.h"

#include <algorithm>
#include <bitset>
#include <cctype>
#include <map>
#include <utility>

namespace korvane::timestamps {
namespace {

using ByteSet = std::bitset<256>;

// From `least` to `most` bytes of `bytes` (`most` -1: any number), or,
// when `anything`, whatever follows.
struct Item {
    ByteSet bytes;
    int least = 1;
    int most = 1;
    bool anything = false;
};

constexpr std::size_t mostStates = 4096;
constexpr std::size_t mostItems = 4000;

ByteSet setOf(const char* bytes) {
    ByteSet set;
    for (const char* c = bytes; *c != '\0'; ++c) {
        set.set(static_cast<unsigned char>(*c));
    }
    return set;
}

const ByteSet& digitBytes() {
    static const ByteSet set = setOf("0123456789");
    return set;
}

const ByteSet& letterBytes() {
    static const ByteSet set = setOf("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return set;
}

// Whatever a locale may call white space: no digit and no letter is.
const ByteSet& blankBytes() {
    static const ByteSet set = ~(digitBytes() | letterBytes());
    return set;
}

// The most digits the library's reader takes for a number directive, or 0
// for any other.
int digitsOf(char conversion) {
    switch (conversion) {
    case 'Y':
        return 4;
    case 'j':
        return 3;
    case 'm':
    case 'd':
    case 'e':
    case 'H':
    case 'I':
    case 'M':
    case 'S':
    case 'y':
    case 'C':
        return 2;
    default:
        return 0;
    }
}

Item run(const ByteSet& bytes, int least, int most) {
    Item item;
    item.bytes = bytes;
    item.least = least;
    item.most = most;
    return item;
}

Item anything() {
    Item item;
    item.anything = true;
    return item;
}

// FORMAT as the looser language, up to its first item that takes anything.
// Under `fixedWidths`, a number of the year, the month, the day, the hour,
// the minute, the second or the day of the year takes its whole width, as
// the rows of the table of log shapes are read (shape_fit.h).
std::vector<Item> itemsOf(const std::string& format, const std::vector<FormatElement>& elements,
                          bool fixedWidths) {
    std::vector<Item> items;
    for (const FormatElement& element : elements) {
        const char conversion = format[element.end - 1];
        switch (element.kind) {
        case FormatElement::Kind::whiteSpace:
            items.push_back(run(blankBytes(), 0, -1));
            continue;
        case FormatElement::Kind::literal:
            for (std::size_t i = element.begin; i < element.end; ++i) {
                const auto byte = static_cast<unsigned char>(format[i]);
                if (std::isspace(byte) != 0) {
                    items.push_back(run(blankBytes(), 0, -1));
                } else {
                    ByteSet one;
                    one.set(byte);
                    items.push_back(run(one, 1, 1));
                }
            }
            continue;
        case FormatElement::Kind::directive:
            if (const int digits = digitsOf(conversion); digits > 0) {
                const bool whole = fixedWidths && conversion != 'e' && conversion != 'I' &&
                                   conversion != 'C';
                items.push_back(run(digitBytes(), whole ? digits : 1, digits));
                continue;
            }
            switch (conversion) {
            case 'a':
            case 'A':
            case 'b':
            case 'B':
            case 'h':
                items.push_back(run(letterBytes(), 3, 9)); // "May" to "September"
                continue;
            case 'n':
            case 't':
                items.push_back(run(blankBytes(), 0, -1));
                continue;
            case '%':
                items.push_back(run(setOf("%"), 1, 1));
                continue;
            default:
                break;
            }
            break;
        case FormatElement::Kind::layerDirective:
            switch (conversion) {
            case 'f':
                items.push_back(run(digitBytes(), 1, 9));
                continue;
            case 'z':
                items.push_back(run(setOf("Zz+-"), 1, 1));
                break;
            case 's': // every digit there is, after a minus or not
                items.push_back(run(setOf("-"), 0, 1));
                items.push_back(run(digitBytes(), 1, -1));
                continue;
            case 'Q': // seconds to nanoseconds
                items.push_back(run(digitBytes(), 10, 19));
                continue;
            case '@': // a TAI64N label's sign; its digits are not told apart
                items.push_back(run(setOf("@"), 1, 1));
                break;
            default:
                break;
            }
            break;
        }
        break;
    }
    // A place keeps an item's number in 12 bits: a longer FORMAT is looser.
    if (items.size() > mostItems) items.resize(mostItems);
    items.push_back(anything());
    return items;
}

// A place in one FORMAT's items: which FORMAT, which item, how many of its
// bytes were taken (for an item of any number, at most its least).
std::uint32_t place(std::size_t format, std::size_t item, int taken) {
    return static_cast<std::uint32_t>(format << 20 | item << 8 | static_cast<std::size_t>(taken));
}

struct Places {
    std::vector<std::uint32_t> live; // sorted
    std::uint64_t accepted = 0;
    bool operator<(const Places& other) const {
        return accepted != other.accepted ? accepted < other.accepted : live < other.live;
    }
};

class Builder {
  public:
    explicit Builder(std::vector<std::vector<Item>> items) : items_(std::move(items)) {}

    // Adds `p` and every place it may pass on to without a byte.
    void close(std::uint32_t p, Places& into) const {
        for (;;) {
            const std::size_t format = p >> 20;
            const std::size_t item = p >> 8 & 0xFFF;
            const int taken = static_cast<int>(p & 0xFF);
            const Item& it = items_[format][item];
            if (it.anything) {
                into.accepted |= std::uint64_t{1} << format;
                return;
            }
            into.live.push_back(p);
            if (taken < it.least) return;
            p = place(format, item + 1, 0);
        }
    }

    Places start() const {
        Places places;
        for (std::size_t format = 0; format < items_.size(); ++format) {
            close(place(format, 0, 0), places);
        }
        normalize(places);
        return places;
    }

    Places after(const Places& from, unsigned char byte) const {
        Places next;
        next.accepted = from.accepted;
        for (const std::uint32_t p : from.live) {
            const std::size_t format = p >> 20;
            const std::size_t item = p >> 8 & 0xFFF;
            const int taken = static_cast<int>(p & 0xFF);
            const Item& it = items_[format][item];
            if (!it.bytes[byte]) continue;
            if (it.most < 0) {
                close(place(format, item, taken < it.least ? taken + 1 : taken), next);
            } else if (taken < it.most) {
                close(place(format, item, taken + 1), next);
            }
        }
        normalize(next);
        return next;
    }

  private:
    static void normalize(Places& places) {
        std::sort(places.live.begin(), places.live.end());
        places.live.erase(std::unique(places.live.begin(), places.live.end()), places.live.end());
    }

    std::vector<std::vector<Item>> items_;
};

} // namespace

class MatchPrefilter::Automaton {
  public:
    Automaton(std::vector<std::vector<Item>> items, const unsigned char (&representative)[256])
        : builder_(std::move(items)) {
        std::copy(std::begin(representative), std::end(representative), representative_);
        add(builder_.start());
    }

    // The entry of next_ for a byte of `byteClass` in `state`, its state
    // made if new; unknown past the bound.
    std::uint32_t reach(std::uint32_t state, unsigned char byteClass, MatchPrefilter& into) {
        Places to = builder_.after(states_[state], representative_[byteClass]);
        auto found = known_.find(to);
        if (found == known_.end()) {
            if (states_.size() == mostStates) return unknown;
            found = known_.emplace(to, static_cast<std::uint32_t>(states_.size())).first;
            into.accepted_.push_back(to.accepted);
            into.finished_.push_back(to.live.empty() ? 1 : 0);
            into.next_.resize(into.next_.size() + into.classCount_, unknown);
            states_.push_back(std::move(to));
        }
        const std::uint32_t entry = found->second * into.classCount_ +
                                    (into.finished_[found->second] != 0 ? finishedBit : 0);
        into.next_[state * into.classCount_ + byteClass] = entry;
        return entry;
    }

    const Places& first() const { return states_.front(); }

  private:
    void add(Places places) {
        known_.emplace(places, static_cast<std::uint32_t>(states_.size()));
        states_.push_back(std::move(places));
    }

    Builder builder_;
    unsigned char representative_[256] = {};
    std::map<Places, std::uint32_t> known_;
    std::vector<Places> states_;
};

MatchPrefilter::MatchPrefilter() = default;
MatchPrefilter::MatchPrefilter(MatchPrefilter&&) noexcept = default;
MatchPrefilter& MatchPrefilter::operator=(MatchPrefilter&&) noexcept = default;
MatchPrefilter::~MatchPrefilter() = default;

MatchPrefilter::MatchPrefilter(const std::vector<const std::string*>& formats,
                               const std::vector<const std::vector<FormatElement>*>& elements,
                               bool fixedWidths) {
    if (formats.empty() || formats.size() > maxFormats) return;
    std::vector<std::vector<Item>> items;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        items.push_back(itemsOf(*formats[i], *elements[i], fixedWidths));
    }
    // Bytes that every item takes alike are one class: the classes split
    // by each item's bytes in turn, then numbered again from 0.
    constexpr std::uint16_t none = 0xFFFF;
    std::uint16_t classes[256] = {};
    std::uint32_t count = 1;
    std::vector<ByteSet> sets;
    for (const std::vector<Item>& format : items) {
        for (const Item& item : format) {
            if (!item.anything && std::find(sets.begin(), sets.end(), item.bytes) == sets.end()) {
                sets.push_back(item.bytes);
            }
        }
    }
    for (const ByteSet& set : sets) {
        std::uint16_t inside[512];
        std::fill(std::begin(inside), std::end(inside), none);
        for (std::size_t byte = 0; byte < 256; ++byte) {
            if (!set[byte]) continue;
            std::uint16_t& split = inside[classes[byte]];
            if (split == none) split = static_cast<std::uint16_t>(count++);
            classes[byte] = split;
        }
        std::uint16_t renumbered[512];
        std::fill(std::begin(renumbered), std::end(renumbered), none);
        count = 0;
        for (std::uint16_t& c : classes) {
            if (renumbered[c] == none) renumbered[c] = static_cast<std::uint16_t>(count++);
            c = renumbered[c];
        }
    }
    classCount_ = count;
    unsigned char representative[256] = {};
    for (std::size_t byte = 0; byte < 256; ++byte) {
        classOf_[byte] = static_cast<unsigned char>(classes[byte]);
    }
    for (int byte = 255; byte >= 0; --byte) {
        representative[classOf_[byte]] = static_cast<unsigned char>(byte);
    }
    digitsAlike_ = true;
    for (char digit = '1'; digit <= '9'; ++digit) {
        digitsAlike_ = digitsAlike_ && classOf_[static_cast<unsigned char>(digit)] ==
                                           classOf_[static_cast<unsigned char>('0')];
    }
    every_ =
        formats.size() == maxFormats ? ~std::uint64_t{0} : (std::uint64_t{1} << formats.size()) - 1;
    automaton_.reset(new Automaton(std::move(items), representative));
    accepted_.push_back(automaton_->first().accepted);
    finished_.push_back(automaton_->first().live.empty() ? 1 : 0);
    next_.assign(classCount_, unknown);
}

std::uint32_t MatchPrefilter::reach(std::uint32_t state, unsigned char byteClass) {
    return automaton_->reach(state, byteClass, *this);
}

} // namespace korvane::timestamps
