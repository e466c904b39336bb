#pragma once
// --report: the one-page drive report of a recording or data log file, or of a vehicle's index (all
// its data files in time order as one recording), as a PDF (--pdf OUT) and/or a PNG picture
// (--png OUT), over --from/--to seconds, with the --channels chosen drawn.

#include <QString>

namespace qn::cli {

struct ReportRequest {
    QString file;
    QString pdf, png; // where the page goes; at least one
    QString from, to; // seconds from the start of the (first) file, as typed; empty: the whole file
    QString channels; // as typed; empty: the oscilloscope's usual channels
    bool force = false;
    QString programDir; // the Language folder lies there
};

// Exit code: Ok, Usage (bad options, an output refused), FileError (unreadable input, unwritable
// output).
int writeReport(const ReportRequest &request);

} // namespace qn::cli
