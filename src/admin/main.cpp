// vbadmin: the administrator's commands, run as root by the scripts in
// scripts/ (install.sh, backup.sh, restore.sh, user.sh), which check their arguments.

#include "admin/Admin.h"
#include "admin/Commands.h"

#include "platform/vb/Language.h"

#include <cstring>
#include <exception>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv)
{
    // Every message of the commands is English, the layers' own texts that
    // one passes on too (a journal's owner, a database refused).
    vb::setEnglish(true);
    const std::string command = argc > 1 ? argv[1] : "";
    const std::vector<std::string> args(argv + std::min(argc, 2), argv + argc);
    try {
        // user.sh is also a user's own, for the user's own start
        if (command == "user")
            return admin::user(args);
        if (::geteuid() != 0)
            admin::fail("run as root");
        if (command == "install")
            return admin::install(args);
        if (command == "backup")
            return admin::backup(args);
        if (command == "restore")
            return admin::restore(args);
        admin::fail("usage: vbadmin install BUILD FOLDER GROUP USER... | backup FOLDER DEST | restore BACKUP DATABASE | user ARGUMENTS");
    } catch (const admin::Stop& s) {
        return s.status;
    } catch (const std::exception& e) {
        admin::say(e.what());
        return 1;
    }
}
