/*
 * Lists scanners and scans one page through the SANE library. Both entry points take sane_mutex,
 * start the library for the length of the call and report failures as messages. A scan opens the
 * device, sets source, mode and resolution in that order, collects frames with read_page, and
 * returns the assembled page as PNG. Lock, library and device are locals declared in that order,
 * so on return the device is closed first, then the library is stopped, then the lock is released.
 */
#include <sane/sane.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <csignal>
#include <cstring>
#include <mutex>

#include "handles/owned.hpp"
#include "names.hpp"
#include "page_image.hpp"
#include "png_writer.hpp"
#include "sane_ops.hpp"

namespace hostops::printing::detail {

namespace {

// The scanner library is not thread-safe: every call into it, from any thread, holds this.
std::mutex sane_mutex;

// No frame may grow beyond this; a bigger one is a broken device, not a page.
constexpr std::size_t kMaxFrameBytes = std::size_t{1} << 30;

std::string status_text(SANE_Status s) { return sane_strstatus(s); }

// The library is started for each operation and stopped after it, so devices plugged in since
// the last call are seen.
// Backends set process-wide signal handlers of their own for their reader (the test backend
// leaves SIGTERM at its default), which would end the whole program on a stop signal instead of
// letting it close its window; the program's own handlers are put back when the library stops.
class SaneLibrary {
public:
    SaneLibrary() {
        // Saved before sane_init, so what is kept are the program's handlers and not a backend's;
        // a null new action makes sigaction only read.
        for (std::size_t i = 0; i < kKept.size(); ++i) sigaction(kKept[i], nullptr, &kept_[i]);
        status_ = sane_init(nullptr, nullptr);
    }
    ~SaneLibrary() {
        if (status_ == SANE_STATUS_GOOD) sane_exit();
        // Put back after sane_exit, and also when sane_init failed, since a failed start may have
        // changed handlers already.
        for (std::size_t i = 0; i < kKept.size(); ++i) sigaction(kKept[i], &kept_[i], nullptr);
    }
    SaneLibrary(const SaneLibrary&) = delete;
    SaneLibrary& operator=(const SaneLibrary&) = delete;
    SANE_Status status() const { return status_; }

private:
    static constexpr std::array<int, 4> kKept = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
    std::array<struct sigaction, kKept.size()> kept_{};
    SANE_Status status_;
};

// An open device; a scan still under way is cancelled before it is closed.
void cancel_and_close(SANE_Handle h) noexcept {
    sane_cancel(h);
    sane_close(h);
}
using Device = handles::Owned<void, cancel_and_close>;

std::string lower(std::string_view s) {
    std::string out(s);
    // The cast matters: tolower is undefined for a negative char, which a byte above 127 is where
    // char is signed.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// An option's number and description; desc is null when the option is not to be used. The
// description belongs to the library and is not freed here.
struct Option {
    SANE_Int index = -1;
    const SANE_Option_Descriptor* desc = nullptr;
};

// Looked up again after every change: setting one option can change the others.
Option find_option(SANE_Handle h, const char* name) {
    SANE_Int count = 0;
    if (sane_control_option(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD) return {};
    // Option 0 holds the number of options and counts itself, so a count of 5 means options 1 to 4
    // are looked at.
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
        if (d && d->name && std::strcmp(d->name, name) == 0) {
            // An option that is inactive or read-only is reported as absent, so callers have one
            // case to handle.
            if (!SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap)) return {};
            return {i, d};
        }
    }
    return {};
}

std::vector<std::string> string_choices(const Option& o) {
    std::vector<std::string> out;
    if (o.desc->type != SANE_TYPE_STRING || o.desc->constraint_type != SANE_CONSTRAINT_STRING_LIST) return out;
    for (const SANE_String_Const* s = o.desc->constraint.string_list; s && *s; ++s) out.emplace_back(*s);
    return out;
}

// The first choice of the device whose name contains one of the words of the first group that
// matches anything, then the next group.
std::optional<std::string> pick(const std::vector<std::string>& choices,
                                const std::vector<std::vector<std::string_view>>& groups,
                                const std::vector<std::string_view>& exclude = {}) {
    // Group order outweighs the device's order: for choices Gray, Color and groups color, gray the
    // result is Color. Inside one group the device's order decides, not the order of the words.
    // The choice comes back in the device's own spelling, as set_string has to send it.
    for (const auto& words : groups) {
        for (const auto& choice : choices) {
            const std::string l = lower(choice);
            const bool excluded = std::any_of(exclude.begin(), exclude.end(),
                                              [&](std::string_view w) { return l.find(w) != std::string::npos; });
            if (excluded) continue;
            if (std::any_of(words.begin(), words.end(), [&](std::string_view w) { return l.find(w) != std::string::npos; })) {
                return choice;
            }
        }
    }
    return std::nullopt;
}

Status set_string(SANE_Handle h, const Option& o, const std::string& value) {
    // SANE passes a string option in a buffer of desc->size bytes, which the backend may also
    // write to, so the buffer is at least that long whatever the value. For size 8 and Color it
    // has 8 + 5 + 1 = 14 bytes, and the zeros behind the value end the string.
    std::vector<char> buf(static_cast<std::size_t>(std::max<SANE_Int>(o.desc->size, 1)) + value.size() + 1, '\0');
    std::memcpy(buf.data(), value.c_str(), value.size());
    SANE_Int info = 0;
    const SANE_Status s = sane_control_option(h, o.index, SANE_ACTION_SET_VALUE, buf.data(), &info);
    if (s != SANE_STATUS_GOOD) return std::unexpected("cannot set " + std::string(o.desc->name) + ": " + status_text(s));
    return {};
}

Status set_source(SANE_Handle h, PaperSource source) {
    const Option o = find_option(h, SANE_NAME_SCAN_SOURCE);
    // A missing option gives no choices: fine for the glass, an error for the feeder and for
    // two-sided scans.
    const auto choices = o.desc ? string_choices(o) : std::vector<std::string>{};
    std::optional<std::string> chosen;
    switch (source) {
        case PaperSource::Flatbed:
            chosen = pick(choices, {{"flatbed", "platen", "document table", "normal"}});
            // A device without a source choice, or with one we cannot name, scans from its glass.
            if (!chosen) return {};
            break;
        case PaperSource::Feeder:
            // A name such as ADF Duplex contains adf too, so the excluded words keep a one-sided
            // request from turning into a two-sided or back-only one.
            chosen = pick(choices, {{"adf front", "adf", "feeder", "automatic document", "simplex"}},
                          {"duplex", "back", "both"});
            if (!chosen) return std::unexpected("the scanner has no document feeder");
            break;
        case PaperSource::TwoSided:
            chosen = pick(choices, {{"duplex", "both"}});
            if (!chosen) return std::unexpected("the scanner cannot scan both sides");
            break;
    }
    // A choice can only come from the list in o.desc, so o.desc is not null here.
    return set_string(h, o, *chosen);
}

Status set_mode(SANE_Handle h, ColorMode mode) {
    const Option o = find_option(h, SANE_NAME_SCAN_MODE);
    if (!o.desc) return {};
    const auto choices = string_choices(o);
    const std::vector<std::string_view> color = {"color", "colour", "rgb"};
    const std::vector<std::string_view> gray = {"gray", "grey"};
    const std::vector<std::string_view> line = {"lineart", "line art", "binary", "black & white", "black and white",
                                                "monochrome"};
    std::optional<std::string> chosen;
    // Later groups are fallbacks: Text on a device with only Gray and Color gets Gray. Unlike a
    // missing feeder, a mode that cannot be met is no error.
    switch (mode) {
        case ColorMode::Color: chosen = pick(choices, {color, gray}); break;
        case ColorMode::Grayscale: chosen = pick(choices, {gray, color}); break;
        case ColorMode::Text: chosen = pick(choices, {line, gray, color}); break;
    }
    if (!chosen) return {};  // the device's own mode
    return set_string(h, o, *chosen);
}

Status set_resolution(SANE_Handle h, std::uint16_t dpi) {
    const Option o = find_option(h, SANE_NAME_SCAN_RESOLUTION);
    if (!o.desc) return {};
    // A fixed-point SANE word carries 16 fraction bits, so 300 dpi is sent as 300 * 65536 =
    // 19660800, while an integer option takes 300. The two lambdas hide the difference, and the
    // choosing below is done in dpi.
    const bool fixed = o.desc->type == SANE_TYPE_FIXED;
    if (!fixed && o.desc->type != SANE_TYPE_INT) return {};
    const auto to_dpi = [&](SANE_Word w) { return fixed ? SANE_UNFIX(w) : static_cast<double>(w); };
    const auto from_dpi = [&](double d) { return fixed ? SANE_FIX(d) : static_cast<SANE_Word>(std::lround(d)); };
    SANE_Word value = from_dpi(dpi);
    if (o.desc->constraint_type == SANE_CONSTRAINT_WORD_LIST && o.desc->constraint.word_list) {
        // Element 0 is the number of entries. The nearest one wins: 200 dpi among 75, 150, 300
        // gives 150. The strict comparison leaves a tie to the entry listed first.
        const SANE_Word* list = o.desc->constraint.word_list;
        double best = -1;
        for (SANE_Int i = 1; i <= list[0]; ++i) {
            const double d = std::abs(to_dpi(list[i]) - dpi);
            if (best < 0 || d < best) {
                best = d;
                value = list[i];
            }
        }
    } else if (o.desc->constraint_type == SANE_CONSTRAINT_RANGE && o.desc->constraint.range) {
        const SANE_Range* r = o.desc->constraint.range;
        double d = std::clamp(static_cast<double>(dpi), to_dpi(r->min), to_dpi(r->max));
        // Steps are counted from the minimum, not from zero: with 75 to 600 in steps of 50, 200
        // dpi is 2.5 steps, rounded to 3, so 225. Rounding near the top can pass the maximum, as
        // 600 would give 625, and the last line brings it back to 600.
        if (r->quant > 0) {
            const double q = to_dpi(r->quant);
            d = to_dpi(r->min) + std::round((d - to_dpi(r->min)) / q) * q;
            d = std::min(d, to_dpi(r->max));
        }
        value = from_dpi(d);
    }
    SANE_Int info = 0;
    const SANE_Status s = sane_control_option(h, o.index, SANE_ACTION_SET_VALUE, &value, &info);
    if (s != SANE_STATUS_GOOD) return std::unexpected("cannot set the resolution: " + status_text(s));
    return {};
}

std::optional<FrameKind> kind_of(SANE_Frame f) {
    switch (f) {
        case SANE_FRAME_GRAY: return FrameKind::Gray;
        case SANE_FRAME_RGB: return FrameKind::Rgb;
        case SANE_FRAME_RED: return FrameKind::Red;
        case SANE_FRAME_GREEN: return FrameKind::Green;
        case SANE_FRAME_BLUE: return FrameKind::Blue;
        default: return std::nullopt;
    }
}

Result<PageImage> read_page(SANE_Handle h) {
    PageAssembler page;
    std::vector<std::uint8_t> frame;
    std::vector<SANE_Byte> buf(1 << 16);
    // One frame for a gray or RGB page, up to three for a three-pass scanner, with a sane_start
    // before each one. If the passes run out without a whole page, finish reports it.
    for (int frames = 0; frames < 3; ++frames) {
        SANE_Status s = sane_start(h);
        if (s == SANE_STATUS_NO_DOCS) return std::unexpected("the feeder is empty");
        if (s != SANE_STATUS_GOOD) return std::unexpected("the scan did not start: " + status_text(s));
        // Read after sane_start, since only then are the values those of the frame being sent and
        // not an estimate.
        SANE_Parameters p{};
        s = sane_get_parameters(h, &p);
        if (s != SANE_STATUS_GOOD) return std::unexpected("the scanner gave no image format: " + status_text(s));
        const auto kind = kind_of(p.format);
        if (!kind) return std::unexpected("the scanner sent an unknown kind of frame");
        frame.clear();
        for (;;) {
            SANE_Int got = 0;
            s = sane_read(h, buf.data(), static_cast<SANE_Int>(buf.size()), &got);
            if (s == SANE_STATUS_EOF) break;
            if (s != SANE_STATUS_GOOD) return std::unexpected("the scan stopped: " + status_text(s));
            if (got < 0 || static_cast<std::size_t>(got) > buf.size()) return std::unexpected("the scanner misreported");
            if (frame.size() + static_cast<std::size_t>(got) > kMaxFrameBytes) {
                return std::unexpected("the scanned page is too large");
            }
            frame.insert(frame.end(), buf.begin(), buf.begin() + got);
        }
        const FrameFormat format{*kind, p.depth, p.bytes_per_line, p.pixels_per_line, p.lines};
        if (auto added = page.add_frame(format, frame); !added) return std::unexpected(added.error());
        if (p.last_frame) break;
    }
    return page.finish();
}

}  // namespace

Result<std::vector<ScannerDevice>> sane_scanners() {
    std::lock_guard lock(sane_mutex);
    SaneLibrary lib;
    if (lib.status() != SANE_STATUS_GOOD) return std::unexpected("scanner library failed: " + status_text(lib.status()));
    const SANE_Device** list = nullptr;
    // SANE_FALSE asks for network devices too, not just the local ones.
    const SANE_Status s = sane_get_devices(&list, SANE_FALSE);
    if (s != SANE_STATUS_GOOD) return std::unexpected("cannot list scanners: " + status_text(s));
    std::vector<ScannerDevice> out;
    // The list and its strings belong to the library, so they are copied before lib stops it. A
    // device without a name could not be opened later and is left out.
    for (const SANE_Device** d = list; d && *d; ++d) {
        if (!(*d)->name) continue;
        ScannerDevice dev;
        dev.id = (*d)->name;
        const std::string vendor = (*d)->vendor ? (*d)->vendor : "";
        const std::string model = (*d)->model ? (*d)->model : "";
        dev.name = vendor.empty() ? model : model.empty() ? vendor : vendor + " " + model;
        if (dev.name.empty()) dev.name = dev.id;
        out.push_back(std::move(dev));
    }
    return out;
}

Result<std::vector<std::uint8_t>> sane_scan_page(std::string_view scanner_id, const ScanSettings& settings) {
    if (!valid_scanner_id(scanner_id)) return std::unexpected("malformed scanner id");
    // sane_open wants a terminated string, which a string_view need not be.
    const std::string id(scanner_id);
    std::lock_guard lock(sane_mutex);
    SaneLibrary lib;
    if (lib.status() != SANE_STATUS_GOOD) return std::unexpected("scanner library failed: " + status_text(lib.status()));
    Device device;
    const SANE_Status s = sane_open(id.c_str(), handles::out(device));
    if (s != SANE_STATUS_GOOD || !device) return std::unexpected("cannot open the scanner: " + status_text(s));
    SANE_Handle handle = device.get();
    // Source and mode first: they can change which resolutions the device offers.
    if (auto r = set_source(handle, settings.paper_source); !r) return std::unexpected(r.error());
    if (auto r = set_mode(handle, settings.color_mode); !r) return std::unexpected(r.error());
    if (auto r = set_resolution(handle, settings.dpi); !r) return std::unexpected(r.error());
    auto page = read_page(handle);
    if (!page) return std::unexpected(page.error());
    return encode_png(*page);
}

}  // namespace hostops::printing::detail
