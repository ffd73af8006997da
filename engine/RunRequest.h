#pragma once
// What one run is asked to do, read once when it starts: the kind of run and its direction,
// the copy options, the configuration's switches and the lines as the main window shows them.
// The run never reads the settings again, so a dialog that changes them cannot change a run
// under way.
#include <string>
#include <vector>

#include "app/Settings.h"

struct RunRequest {
    struct Line {
        std::wstring source;       // the path of the line's left label (a restore: the copy)
        std::wstring destination;  // the path of the line's right label
        // The configuration's own source: a whole drive restored (or compared in reverse)
        // is read from its copy folder, named after the drive's letter.
        std::wstring savedSource;
        bool selected = false;     // ticked, with both sides filled in
        LineExclusions exclusions;
    };

    short mode = 0;                // 0 backup, 1 restore, 2 comparison
    bool compareReverse = false;   // a comparison from the destination to the source
    GeneralOptions options;
    long confirmation = 0;         // 1: replace existing copies without asking
    long modifie = 1;              // 0: copy every file without comparing
    bool manual = true;            // started by the user (not the daily timer nor "Auto")
    bool unattended = false;       // the "Auto" start: nobody is there to answer
    short extendedCopy = 2;        // 1 or more: the block copy with progress is available
    std::wstring title;            // the program's title, on the boxes of the run
    std::wstring configName;       // names the error log
    std::wstring logDirectory;     // where the error logs live
    std::vector<Line> lines;       // indexed as the main window's lines

    // A read path is reversed: a restore, or a comparison from the destination.
    bool Reversed() const { return mode == 1 || (mode == 2 && compareReverse); }
};
