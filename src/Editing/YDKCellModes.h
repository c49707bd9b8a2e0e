// The control's values of a cell's input mode and text style that the editing commands test.
#pragma once

constexpr int kLocked = 5; // input mode: the cell takes no typing
constexpr int kWrapped = 2; // text style: the text wraps in its cell
