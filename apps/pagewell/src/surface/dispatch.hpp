#pragma once

// The dispatcher's three groups of messages; `Pagewell::apply_message` picks the group by the
// message's number and hands the message over.

#include "surface/pagewell.hpp"

namespace pagewell::surface::dispatch {

// Navigation, printers and print jobs, and a request's outcome (0 to 14).
void apply_device_message(Pagewell& surface, SurfaceMessage message);
// Printing a chosen document (15 to 18).
void apply_print_message(Pagewell& surface, SurfaceMessage message);
// Scanning and editing the scanned pages (19 to 35).
void apply_scan_message(Pagewell& surface, SurfaceMessage message);

// Starts a job that ends in a notice with `start(texts)`. When its thread cannot start, the job's
// failure notice is sent in its place, so it arrives as the job's own failure would.
template <typename Start>
void start_notice_job(Pagewell& s, OutcomeTexts texts, Start start) {
    Notice failed = texts.failure_notice();
    if (!start(std::move(texts))) s.message_tx.send(msg::OperationFinished{std::move(failed)});
}

template <typename... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <typename... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

}  // namespace pagewell::surface::dispatch
