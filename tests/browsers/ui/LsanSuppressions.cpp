// The web engine frees some of its objects with a size other than the one it
// allocated them with (inside Chromium, not in the suite).
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }

// Font configuration and the web engine keep caches for the life of the
// process.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libQt6WebEngineCore.so\nleak:libQt6Core.so\nleak:libglib-2.0.so\n";
}
