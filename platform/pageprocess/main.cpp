// lumenhall-page: the page process, one web page's engine (platform/ui/PageProcess.h).

#include "platform/ui/PageProcess.h"

int main(int argc, char** argv) { return ui::servePageProcess(argc, argv); }
