#include "jobs/edit_page.hpp"

#include <exception>
#include <new>

namespace pagewell::jobs {

void run_page_edit(MessageSender sender, model::ScannedPage page, jobs::EditRequest request) {
    std::expected<model::msg::EditedPage, std::string> result;
    // A page's pixels can be hundreds of megabytes; running out of memory is this edit's
    // failure, never the end of the program and its unsaved pages.
    try {
        result = jobs::edit_page(page, request);
    } catch (const std::bad_alloc&) {
        result = std::unexpected(std::string("could not update the scanned page: there was not enough memory"));
    } catch (...) {
        result = std::unexpected(std::string("could not update the scanned page: the edit stopped unexpectedly"));
    }
    sender.send(model::msg::PageEditFinished{std::move(page.encoded), request.kind, std::move(result)});
}

}  // namespace pagewell::jobs
