/*
 * Fetches an address with one GET and stores the reply body as a file. The other download
 * functions lead to DownloadToFile, which raises on failure; URLDownloadToFile turns that into a
 * logged warning and false, while DownloadToTemporaryFolder builds the path first and lets the
 * exception through.
 */
#include "platform/net/download.h"

#include <QDir>
#include <QLoggingCategory>
#include <QSaveFile>

Q_DECLARE_LOGGING_CATEGORY(lcHttp)

namespace korvel::net {

QString TemporaryFolder()
{
    QString folder = QDir::toNativeSeparators(QDir::tempPath());
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    return folder;
}

HttpOptions DownloadOptions()
{
    HttpOptions options;
    options.followRedirects = true;
    // Higher than the client's default of 300, so a 304 comes back from Get as a response and is
    // raised by the 2xx check in DownloadToFile instead.
    options.raiseFromStatus = 400;
    return options;
}

void DownloadToFile(const QString& url, const QString& fileName, const HttpOptions& options)
{
    HttpClient client(options);
    const HttpResponse response = client.Get(url);
    // Only a success has a file to give (a redirect not followed has none).
    if (response.statusCode < 200 || response.statusCode >= 300)
        throw EHttpProtocolError(response);
    // QSaveFile writes to a temporary file and replaces the target in commit(), so leaving by
    // exception before that keeps the old file.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(response.body) != response.body.size() || !file.commit())
        throw korvel::Exception(QStringLiteral("Cannot write the file %1: %2").arg(fileName, file.errorString()));
}

bool URLDownloadToFile(const QString& url, const QString& fileName, const HttpOptions& options)
{
    try {
        DownloadToFile(url, fileName, options);
        return true;
    } catch (const korvel::Exception& error) {
        qCWarning(lcHttp).noquote() << "Download to" << fileName << "failed:" << error.Message();
        return false;
    }
}

QString DownloadToTemporaryFolder(const QString& url, const QString& fileName, const HttpOptions& options)
{
    // Both slash kinds are refused on every platform, since the name is simply appended to the
    // folder.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\')) ||
        fileName == QLatin1String(".") || fileName == QLatin1String(".."))
        throw korvel::Exception(QStringLiteral("Invalid file name for the temporary folder: %1").arg(fileName));
    const QString path = TemporaryFolder() + fileName;
    DownloadToFile(url, path, options);
    return path;
}

} // namespace korvel::net
