# The browser build's libraries: SDL2, Bullet and SQLite built for the web by scripts/build-web into
# DRIFT_WEB_PREFIX, header-only ones linked there from the system. The targets carry the names the
# desktop build gets from its find modules, so the folders' own CMake files stay the same.
set(default_prefix "$ENV{DRIFT_WEB_PREFIX}")
if(NOT default_prefix)
  set(default_prefix "$ENV{HOME}/.cache/driftrails-web/prefix")
endif()
set(DRIFT_WEB_PREFIX "${default_prefix}" CACHE PATH "Web dependency prefix made by scripts/build-web")
if(NOT DRIFT_WEB_PREFIX OR NOT EXISTS "${DRIFT_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "No web dependencies in '${DRIFT_WEB_PREFIX}': build with scripts/build-web")
endif()
set(inc "${DRIFT_WEB_PREFIX}/include")
set(lib "${DRIFT_WEB_PREFIX}/lib")

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${inc}")

add_library(fmt::fmt INTERFACE IMPORTED)
target_include_directories(fmt::fmt SYSTEM INTERFACE "${inc}")
target_compile_definitions(fmt::fmt INTERFACE FMT_HEADER_ONLY)

add_library(SQLite::SQLite3 STATIC IMPORTED)
set_target_properties(SQLite::SQLite3 PROPERTIES IMPORTED_LOCATION "${lib}/libsqlite3.a")
target_include_directories(SQLite::SQLite3 SYSTEM INTERFACE "${inc}")

add_library(Threads::Threads INTERFACE IMPORTED) # single-threaded: nothing to link

add_library(PkgConfig::DRIFT_SDL2 STATIC IMPORTED)
set_target_properties(PkgConfig::DRIFT_SDL2 PROPERTIES IMPORTED_LOCATION "${lib}/libSDL2.a")
target_include_directories(PkgConfig::DRIFT_SDL2 SYSTEM INTERFACE "${inc}/SDL2")

add_library(PkgConfig::DRIFT_GLES INTERFACE IMPORTED) # WebGL 2 comes with the runtime
add_library(PkgConfig::DRIFT_UI_GLES INTERFACE IMPORTED)

set(BULLET_INCLUDE_DIRS "${inc}/bullet")
set(BULLET_LIBRARIES "${lib}/libBullet.a")
set(DRIFT_STB_INCLUDE_DIR "${inc}/stb")

# Exceptions are part of the game's error handling: without this flag a throw aborts.
# USE_SDL=0 also at compile time: emcc otherwise puts its SDL 1 headers on the include path.
add_compile_options(-fexceptions -sUSE_SDL=0)
# Clang 14 still warns that it finds the coroutine traits in std::experimental, where this library keeps them.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)
add_link_options(-fexceptions)
