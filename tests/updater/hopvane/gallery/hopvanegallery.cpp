// The updater's windows for screenshots under Xvfb (scripts/screenshot-hopvane): the progress
// window at 37 %, done and with the package missing, and message boxes of every button set,
// the updater's three styles and grown content.
#include "FontSubstitutions.h"
#include "HopvaneDialog.h"
#include "ShowMessageBox.h"
#include "UpdaterMessages.h"
#include "UpdaterStrings.h"
#include "WindowPresenter.h"

#include <QGuiApplication>

using namespace hopvane;

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    platform::registerFontSubstitutions();
    platform::windows::WindowPresenter presenter;
    registerUpdaterStrings();
    registerSkinResource();
    DuiLib::CWindowManagerUI::SetInstance(GetModuleHandleW(nullptr));
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("progress");

    UpdateParams params;
    params.hide = false;
    HopvaneDlg *window = createMainWindow(false, params);
    if (!window)
        return 1;
    const HWND handle = window->GetWindowHandle();
    if (mode.startsWith(QLatin1String("box"))) {
        // The progress window stays hidden; it has selected the skin zip the box reads.
        const std::wstring title = loadString(IDS_TITLE);
        std::wstring text = loadString(IDS_INSTALL_QUESTION);
        UINT style = 36;
        if (mode == QLatin1String("box-grown")) {
            text = L"更新文件已经准备好。安装程序会关闭正在运行的资料程序，并在完成后重新启动它；安装过程中请不要关闭计"
                   L"算机。"
                   L"\n安装需要几分钟，请耐心等待。\n如果安装失败，请与管理员联系。";
            style = 48;
        } else {
            style = mode.mid(4).toUInt();
            if (style == 16)
                text = loadString(IDS_SERVER_UNREACHABLE);
            else if (style == 48)
                text = L"Hopvane has encounterd an error : 6\n更新包“/home/zhang/.cache/Hopvane/1.0.4.66/setup.zip”"
                       L"没有下载完：与更新服务器的连接中断了，没有安装。请检查网络连接；程序下次启动时会重新下载它。";
        }
        showMessageBox(nullptr, text, title, style);
        return 0;
    }
    SendMessageW(handle, UM_SHOW, 0, 0);
    if (mode == QLatin1String("progress")) {
        SendMessageW(handle, UM_PROGRESS, 37, 0);
    } else if (mode == QLatin1String("done")) {
        std::wstring package = L"setup.zip";
        SendMessageW(handle, UM_PROGRESS, 100, 0);
        SendMessageW(handle, UM_DOWNLOAD_DONE, WPARAM(&package), 0);
    } else if (mode == QLatin1String("notfound")) {
        SendMessageW(handle, UM_FILE_NOT_FOUND, 0, 0);
    }
    DuiLib::CWindowManagerUI::MessageLoop();
    return 0;
}
