/*
 * Tells the user about damaged work files, and in every message says whether the file will be left
 * unwritten. KeepWorkFileReadInPart's result is what callers keep as whether the file may still be
 * written.
 */
#include "app/WorkFileDamage.h"

#include "common/BrokenCopy.h"
#include "common/ErrorReport.h"

namespace harkwell {

void ReportUnreadableWorkFile(MessageSink& sink, const std::string& detail)
{
    ReportGeneralError(sink, GeneralError::CantOpenFile,
                       detail + "; the file is left as it is and is not written in this run");
}

bool KeepWorkFileReadInPart(MessageSink& sink, const std::string& path, const std::string& kept, std::time_t when)
{
    std::string failure;
    const std::string copy = KeepBrokenCopy(path, when, failure);
    // An empty copy path means KeepBrokenCopy made no copy, with its reason in `failure`.
    if (copy.empty()) {
        ShowPlainMessage(sink, path + " could be read only in part (" + kept + "), and no copy of it could be kept (" +
                                   failure + "): the file is left as it is and is not written in this run.");
        return false;
    }
    ShowPlainMessage(sink, path + " could be read only in part: " + kept + ". The file as it was is kept as " + copy +
                               ".");
    return true;
}

}  // namespace harkwell
