#include "app/lists/rom_tool_tips.h"

#include "app/lists/file_list_box.h"
#include "app/lists/sorted_list_box.h"
#include "common/text.h"
#include "host/file_names.h"
#include "roms/rom_facts.h"

#include <QTextDocument>

#include <memory>

namespace vantro {

namespace {

// The text as a tooltip shows it: a text the tooltip would take for markup (a file name that
// starts with a tag) is escaped, so it shows as written, line by line.
QString plainToolTip(const QString& text) {
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

} // namespace

void ConnectRomToolTips(FileListBox& fileList, SortedListBox& titleList,
                        const CustomCaptions& captions, host::FileSystem& files) {
    // One cache for both views: they list the same files.
    const auto facts = std::make_shared<RomFacts>(files);
    fileList.setToolTipSource([facts, &fileList](const QString& name) {
        return plainToolTip(facts->describe(WithFinalSeparator(fileList.folder()) + name));
    });
    titleList.setToolTipSource([facts, &fileList, &captions](const QString& title) {
        if (title.isEmpty())
            return QString();
        const int index = CustomCaptions_SearchIndex(captions, u"title", title);
        if (index == -1)
            return QString();
        const QString& fileName = captions[std::size_t(index)].FileName;
        return plainToolTip(host::DisplayFileName(fileName) + u'\n' +
                            facts->describe(WithFinalSeparator(fileList.folder()) + fileName));
    });
}

} // namespace vantro
