// The gallery's skin windows built from skin XML (skinwindows.cpp).
#pragma once

// Runs the gallery window built from skins/gallery.xml until it closes; with `failure` the
// window's skin is missing, so the failure box shows and the process ends with 1.
int runSkinWindowGallery(bool failure);
