// zvsplhost's application object: a windowless program whose
// initialisation runs the host and returns, so that no message loop runs.
#include "appframe.h"
#include "splhost.h"

namespace {

class SplHostApp : public ZvApplication
{
  public:
    BOOL InitInstance() override
    {
        m_nExitCode = HostRun(m_lpCmdLine);
        return FALSE;
    }
};

SplHostApp theApp;

} // namespace

int main(int argc, char **argv)
{
    return ZvApplicationMain(argc, argv);
}
