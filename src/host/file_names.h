#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace vantro::host {

/// Decodes a file name from the bytes the operating system gives. Valid UTF-8 decodes as usual;
/// every other byte b becomes the lone code unit U+DC00 + b, so that EncodeFileName gives back
/// exactly the same bytes.
QString DecodeFileName(QByteArrayView bytes);

/// Appends DecodeFileName(bytes) to `name`.
void AppendDecodedFileName(QString& name, QByteArrayView bytes);

/// The exact bytes of a name made by DecodeFileName (UTF-8 for ordinary text).
QByteArray EncodeFileName(QStringView name);

/// The name as it is shown to the user: undecodable bytes appear as U+FFFD.
QString DisplayFileName(QStringView name);

} // namespace vantro::host
