// A small shared library that the registration tests deliver in a package.
extern "C" int essai_dll_version()
{
    return 1;
}
