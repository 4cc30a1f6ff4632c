// CMake wants every library to have a source of its own. The pictures
// themselves are compiled by qt_add_resources into an object library that
// Qt attaches to every program linking quarnix_pictures.
