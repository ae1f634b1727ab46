// The program's built-in resources (icons, the about picture, the ring
// sound) are compiled in through Qt's resource system; see CMakeLists.txt.
// This file only gives the library an object of its own.
namespace zk {
int resources_version = 1;
}
