/*
 * Asks the user for one file to open or one path to save through a Qt file dialog, built from the
 * request's name filters, default ending, start folder and file name. Each request filter becomes
 * one dialog name filter in the same order, so list positions match between the request and the
 * dialog. A cancel, or an accept with nothing chosen, gives no result.
 */
#include "app/ui/CFileDialogPrompt.h"

#include <QFileDialog>

#include <algorithm>

namespace harkwell {

// Returns the first chosen file with the 1-based position of the name filter in force.
std::optional<OpenFileChoice> CFileDialogPrompt::PromptOpen(const OpenFileRequest& request)
{
    QFileDialog dialog(parent_);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    QStringList filters;
    for (const auto& filter : request.filters) filters << QString::fromStdString(DialogNameFilter(filter));
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    if (!request.initialFolder.empty()) dialog.setDirectory(QString::fromStdString(request.initialFolder));
    if (!request.initialFileName.empty()) dialog.selectFile(QString::fromStdString(request.initialFileName));

    // Cancel, Escape or the close box all give nullopt, as does an accept with no selected file.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    OpenFileChoice choice;
    choice.path = dialog.selectedFiles().constFirst().toStdString();
    // indexOf gives -1 when the chosen filter is not in the list (as with no filters at all), so
    // that case and the first filter both come out as 1; the second filter gives 1 + 1 = 2.
    choice.filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (choice.filterIndex < 1) choice.filterIndex = 1;
    return choice;
}

std::optional<std::string> CFileDialogPrompt::PromptSave(const SaveFileRequest& request)
{
    QFileDialog dialog(parent_);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const auto& filter : request.filters) filters << QString::fromStdString(DialogNameFilter(filter));
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    // A name typed without an ending takes the one of the filter chosen.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &request, filters](const QString& chosen) {
        // The lambda keeps its own copy of the filter texts; an unknown filter falls back to
        // position 0.
        const auto index = static_cast<std::size_t>(std::max<qsizetype>(filters.indexOf(chosen), 0));
        if (index >= request.filters.size() || request.filters[index].patterns.empty()) return;
        const std::string& pattern = request.filters[index].patterns.front();
        // Only a plain "*.ext" pattern sets an ending: "*.wav" gives "wav", while "*.*" or "*.w?v"
        // leave the default unchanged.
        if (pattern.rfind("*.", 0) == 0 && pattern.find_first_of("*?", 2) == std::string::npos)
            dialog.setDefaultSuffix(QString::fromStdString(pattern.substr(2)));
    });
    // The dialog asks before it replaces a file; read-only files are left out.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setFilter(dialog.filter() | QDir::Writable);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst().toStdString();
}

}  // namespace harkwell
