// desktop_apps TYPE: exit status 0 when the desktop has an application that
// opens files of the MIME type TYPE, 1 when it has none, 2 on a wrong call.
// Asked through GIO as the desktop's own launcher (gio open) asks it. The
// program runs it as a child process for every question (sys::
// desktopHasApplicationFor says why).

#include <gio/gio.h>

int main(int argc, char** argv)
{
    if (argc != 2 || !g_utf8_validate(argv[1], -1, nullptr))
        return 2;
    gchar* type = g_content_type_from_mime_type(argv[1]);
    if (type == nullptr)
        return 1;
    // must_support_uris false: the file is a local one
    GAppInfo* app = g_app_info_get_default_for_type(type, FALSE);
    g_free(type);
    if (app == nullptr)
        return 1;
    g_object_unref(app);
    return 0;
}
