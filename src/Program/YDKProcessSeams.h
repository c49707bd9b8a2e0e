// Process-level test seams, read once by main from the environment, so that a test or a
// benchmark can run the whole program without a person at the screen:
//   YDK_AUTO_LOGIN_DELAY_MS   the login window's auto-login countdown (default 2000 ms);
//   YDK_ANSWER_DIALOGS=1      prompts, message boxes and dialogs other than the login window
//                             are closed as soon as they show, their caption, texts and
//                             buttons logged (ydk.app);
//   YDK_ANSWER_DIALOGS=2      the same, and the login window is closed too, as its close
//                             button would.
// The login-status interval has its own variable, read by the user manager.
#pragma once

class YDKLoginFrm;

namespace seams {

// Installs the dialog answering when asked for; call once after the application object exists.
void installFromEnvironment();
// Applies the countdown to the login window when the variable is set.
void applyAutoLoginDelay(YDKLoginFrm &login);

} // namespace seams
