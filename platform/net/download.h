#pragma once
// URL download to a file, as the workstation's download service does it: redirects followed, the
// file written only when the whole reply came with a success status.
#include "platform/net/http.h"

namespace korvel::net {

// The user's temporary folder, ending in a separator.
QString TemporaryFolder();

// Options of a download: redirects followed, an error status raises.
HttpOptions DownloadOptions();

// Fetches the address into the file, replacing a file of that name. Raises like the HTTP client;
// on any failure the file is left as it was.
void DownloadToFile(const QString& url, const QString& fileName, const HttpOptions& options = DownloadOptions());

// The same, answering whether it worked instead of raising (callers may ignore the answer).
bool URLDownloadToFile(const QString& url, const QString& fileName, const HttpOptions& options = DownloadOptions());

// Downloads into the temporary folder under a plain file name (no folders in it) and returns the
// file's full path.
QString DownloadToTemporaryFolder(const QString& url, const QString& fileName,
                                  const HttpOptions& options = DownloadOptions());

} // namespace korvel::net
