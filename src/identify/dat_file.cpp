#include "identify/dat_file.h"

namespace vantro {

DatContents ReadDat(QByteArrayView bytes) {
    QByteArrayView rest = bytes;
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);
    int line = 1;
    qsizetype at = 0;
    for (; at < rest.size(); ++at) {
        const char c = rest[at];
        if (c == '\n')
            ++line;
        else if (c != ' ' && c != '\t' && c != '\r' && c != '\f' && c != '\v')
            break;
    }
    if (at == rest.size())
        return {{}, DatProblem{line, QStringLiteral("The file holds nothing.")}};
    return rest[at] == '<' ? ReadXmlDat(bytes) : ReadClrMameProDat(bytes);
}

} // namespace vantro
