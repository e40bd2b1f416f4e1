// The smallest sensible Qt Widgets program that does what Vantro's start-up does: one main
// window with a list of the files of a folder that match ";"-separated wildcards, sorted
// ignoring letter case. Vantro's start-up time and memory are compared with this program's.
//
//   vantro_minimal_list FOLDER PATTERNS X Y WIDTH HEIGHT
#include <QApplication>
#include <QDirIterator>
#include <QListView>
#include <QMainWindow>
#include <QStringListModel>

#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 7) {
        std::fprintf(stderr, "usage: vantro_minimal_list FOLDER PATTERNS X Y WIDTH HEIGHT\n");
        return 2;
    }
    // Read the folder once, then sort: the leanest way Qt offers (QDir's own sorting keeps a
    // QFileInfo for every entry).
    QStringList names;
    QDirIterator files(arguments[1], arguments[2].split(u';'), QDir::Files);
    while (files.hasNext()) {
        files.next();
        names.append(files.fileName());
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Minimal list"));
    auto* list = new QListView(&window);
    list->setUniformItemSizes(true);
    list->setModel(new QStringListModel(names, list));
    window.setCentralWidget(list);
    window.setGeometry(arguments[3].toInt(), arguments[4].toInt(), arguments[5].toInt(),
                       arguments[6].toInt());
    window.show();
    return QApplication::exec();
}
