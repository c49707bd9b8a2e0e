// Tells the project window's ribbon groups and the main window how to make the windows whose
// classes live in higher libraries (print settings, preview, nest print, contact list,
// construction log, user centre, test ledger, weather forecast). The program calls it once at
// start-up; tests that open those windows call it too.
#pragma once

void registerWindowMakers();
