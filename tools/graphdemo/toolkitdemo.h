// Pages that show the screen toolkit: the bars, prompts and dialogs, and a page of rich
// text in each font of the renderer.
#pragma once

constexpr int ToolkitDemoPages = 16;

// Draws demonstration page 0 .. ToolkitDemoPages - 1 in the current graphics mode.
void DrawToolkitDemo(int page);
