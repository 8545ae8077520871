#pragma once
// The engine's own objects in a server database (see server_library.cpp).

namespace oracle::server {

// Bumped whenever librarySql() changes: a database with an older one gets it again at open.
int libraryVersion();
const char* librarySql();
// Its EXTRACTVALUE functions (server_library_xpath.cpp).
const char* xpathSql();

} // namespace oracle::server
