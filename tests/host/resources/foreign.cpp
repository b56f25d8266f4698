// A shared object that is not a module of this host: no resource section.
extern "C" int PluginMain(const char*, const char*, void*) { return 0; }
extern "C" int SomethingElse() { return 1; }
