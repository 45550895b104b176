#pragma once

// File choosers of the desktop. A request is built, then sent: the chooser runs on a thread of
// its own (named by the program) and answers once on the returned receiver.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "vask_ui/channel.hpp"

namespace vask_ui::portal {

struct Picked {
    std::filesystem::path path;
    bool operator==(const Picked&) const = default;
};
struct Cancelled {
    bool operator==(const Cancelled&) const = default;
};
struct Failed {
    std::string message;
    bool operator==(const Failed&) const = default;
};
using PickResult = std::variant<Picked, Cancelled, Failed>;

class FileFilter {
public:
    explicit FileFilter(std::string name) : name_(std::move(name)) {}
    FileFilter mimetype(std::string type) && {
        mime_types_.push_back(std::move(type));
        return std::move(*this);
    }
    const std::string& name() const { return name_; }
    const std::vector<std::string>& mime_types() const { return mime_types_; }
    bool operator==(const FileFilter&) const = default;

private:
    std::string name_;
    std::vector<std::string> mime_types_;
};

class PickRequest {
public:
    enum class Mode { Open, Save };

    static PickRequest open(std::string title, std::string accept_label);
    static PickRequest save(std::string title, std::string accept_label, std::string suggested_name);

    PickRequest thread_name(std::string name) &&;
    PickRequest filter(FileFilter filter) &&;
    PickRequest all_files() &&;

    // Starts the chooser; the receiver yields one answer. When the chooser's thread cannot start
    // the receiver reports a vanished sender.
    channel::Receiver<PickResult> send() &&;

    Mode mode() const { return mode_; }
    const std::string& title() const { return title_; }
    const std::string& accept_label() const { return accept_label_; }
    const std::string& suggested_name() const { return suggested_name_; }
    const std::string& chooser_thread_name() const { return thread_name_; }
    const std::vector<FileFilter>& filters() const { return filters_; }
    bool offers_all_files() const { return all_files_; }

private:
    Mode mode_ = Mode::Open;
    std::string title_;
    std::string accept_label_;
    std::string suggested_name_;
    std::string thread_name_ = "vask-file-chooser";
    std::vector<FileFilter> filters_;
    bool all_files_ = false;
};

// The chooser that answers requests. Tests install one that answers at once; the desktop's is
// used otherwise.
using Chooser = std::function<PickResult(const PickRequest&)>;
void install_chooser(Chooser chooser);
void restore_desktop_chooser();

// When the desktop has no file chooser to offer, the program still answers with a failure, whose
// words it never shows; the toolkit tells the person instead, through the reporter the window
// installs (from the chooser's thread; none installed: nobody is told).
inline constexpr const char* kNoChooserHelp =
    "This desktop has no file chooser that Pagewell can use. Install the packages xdg-desktop-portal "
    "and xdg-desktop-portal-gtk (or your desktop's own portal), log in again, and try once more.";
using ProblemReporter = std::function<void(const std::string&)>;
void install_problem_reporter(ProblemReporter reporter);

}  // namespace vask_ui::portal
