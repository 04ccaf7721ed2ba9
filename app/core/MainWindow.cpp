// The main window's gadgets at their fixed geometry. Sizes derived from a
// parent are taken from its client size as the toolkit reports it once the
// parent exists, so the layout follows the toolkit's frame metrics.
#include "app/core/MainWindow.h"

#include <string>
#include <vector>

#include "app/core/AppState.h"
#include "engine/build/MakeState.h"
#include "platform/gui/Gadgets.h"
#include "platform/gui/IconStrip.h"
#include "platform/gui/Menu.h"
#include "platform/text/TextConvert.h"

namespace ornivel::app {

namespace {

using platform::CreateButton;
using platform::CreateCheckBox;
using platform::CreateComboBox;
using platform::CreateLabel;
using platform::CreateListBox;
using platform::CreateMenu;
using platform::CreatePanel;
using platform::LabelAlign;
using platform::ListSelection;
using platform::PanelBorder;

// The row layout both columns share.
constexpr int kLabelWidth = 90;
constexpr int kGap = 6;
constexpr int kRowHeight = 22;
constexpr int kRowStep = kRowHeight + kGap;
constexpr int kControlX = kLabelWidth + kGap;
constexpr int kBrowseWidth = 70;
// A label sits this much lower than its row and is this much shorter.
constexpr int kLabelDrop = 4;
constexpr int kSourceListHeight = 120;

// Adds File and Help to the window's menu bar. Each action entry carries its MenuTag, and New,
// Open, Save and Exit get Control shortcuts (Exit uses Control+F4). The untitled tag-0 entries
// between groups carry no action. UpdateWindowMenu runs once, after every entry exists.
void CreateMenus() {
  AppGadgets& g = State().gadgets;
  Gadget* bar = platform::WindowMenu(g.mainWindow);
  g.fileMenu = CreateMenu("&File", 0, bar);
  g.newProjectMenu = CreateMenu("&New Project", kNewProjectTag, g.fileMenu, 'N',
                                platform::ModifierControl);
  CreateMenu("", 0, g.fileMenu);
  g.openProjectMenu = CreateMenu("&Open Project", kOpenProjectTag, g.fileMenu, 'O',
                                 platform::ModifierControl);
  CreateMenu("", 0, g.fileMenu);
  g.saveProjectMenu = CreateMenu("&Save Project", kSaveProjectTag, g.fileMenu, 'S',
                                 platform::ModifierControl);
  g.saveProjectAsMenu = CreateMenu("&Save Project As", kSaveProjectAsTag, g.fileMenu);
  CreateMenu("", 0, g.fileMenu);
  g.exitMenu = CreateMenu("&Exit", kExitTag, g.fileMenu, platform::KeyF4,
                          platform::ModifierControl);
  g.helpMenu = CreateMenu("&Help", 0, bar);
  g.aboutMenu = CreateMenu("&About", kAboutTag, g.helpMenu);
  platform::UpdateWindowMenu(g.mainWindow);
}

// A panel without border filling its parent's client area less 5 pixels on
// every side.
Gadget* CreateInnerPanel(Gadget* parent) {
  // With a 240 by 500 client area, the inner panel is 230 by 490 at (5, 5).
  return CreatePanel(5, 5, parent->ClientWidth() - 10, parent->ClientHeight() - 10, parent);
}

// The right panel is placed from the left panel's own geometry, so the left panel must exist
// first. With the left panel at x 5 and 240 wide, the right panel starts at 250 and is clientWidth
// - 255 wide, leaving a 5-pixel margin on the right as on the left.
void CreatePanels() {
  AppGadgets& g = State().gadgets;
  const int clientWidth = g.mainWindow->ClientWidth();
  const int clientHeight = g.mainWindow->ClientHeight();
  g.leftPanel = CreatePanel(5, 5, 240, clientHeight - 10, g.mainWindow, PanelBorder::Raised);
  g.atlasListPanel = CreateInnerPanel(g.leftPanel);
  g.rightPanel = CreatePanel(g.leftPanel->X() + g.leftPanel->Width() + 5, 5,
                             clientWidth - g.leftPanel->Width() - 15, clientHeight - 10,
                             g.mainWindow, PanelBorder::Raised);
  // atlasEditorPanel and noAtlasPanel fill the same rectangle inside rightPanel, and both are
  // created visible.
  g.atlasEditorPanel = CreateInnerPanel(g.rightPanel);
  g.noAtlasPanel = CreateInnerPanel(g.rightPanel);
  // The 20-pixel-high label is centred vertically by starting 10 pixels above the panel's middle.
  g.noAtlasLabel = CreateLabel("Please add or select an atlas", 0,
                               g.noAtlasPanel->ClientHeight() / 2 - 10,
                               g.noAtlasPanel->ClientWidth(), 20, g.noAtlasPanel,
                               LabelAlign::Centre);
}

// The label is right-aligned in the 90-pixel label column and sits 4 pixels lower and 18 pixels
// high. This puts its text level with the 22-pixel control beside it.
void CreateRowLabel(const std::string& text, int y, Gadget* panel) {
  CreateLabel(text, 0, y + kLabelDrop, kLabelWidth, kRowHeight - kLabelDrop, panel,
              LabelAlign::Right);
}

// A labelled row with a combo box that is not editable, the decimal text of
// each value an item; y moves on to the next row.
Gadget* CreateNumberRow(const std::string& label, int& y, int width, Gadget* panel,
                        const std::vector<int>& values) {
  // The caller passes y by reference, so successive calls stack rows 28 pixels apart without the
  // caller adding kRowStep.
  CreateRowLabel(label, y, panel);
  Gadget* combo = CreateComboBox(kControlX, y, width, kRowHeight, panel);
  for (int value : values) {
    combo->AddItem(platform::IntToText(value));
  }
  y += kRowStep;
  return combo;
}

// The page sizes offered: powers of two from 64 while not above 4096.
std::vector<int> PageSizes() {
  std::vector<int> sizes;
  // Doubling from 64 gives 64, 128, 256, 512, 1024, 2048 and 4096, seven entries. The loop ends
  // when size reaches 8192.
  for (int size = 64; size <= 4096; size *= 2) {
    sizes.push_back(size);
  }
  return sizes;
}

// 0 to 10, the pixel widths offered for border, bleeding and spacing.
std::vector<int> PixelWidths() {
  std::vector<int> widths;
  // This gives eleven entries, 0 through 10, whose item index equals the value.
  for (int width = 0; width <= 10; ++width) {
    widths.push_back(width);
  }
  return widths;
}

// The four buttons are 90 pixels wide at a 96-pixel step, so they sit at x 0, 96, 192 and 288 and
// fill the strip's client height. The two clear buttons start disabled.
void CreateSourceButtons(Gadget* strip) {
  AppGadgets& g = State().gadgets;
  const int height = strip->ClientHeight();
  const int step = kLabelWidth + kGap;
  g.addFolderButton = CreateButton("Add Folder", 0 * step, 0, kLabelWidth, height, strip);
  g.addFileButton = CreateButton("Add File", 1 * step, 0, kLabelWidth, height, strip);
  g.clearSelectedButton = CreateButton("Clear Selected", 2 * step, 0, kLabelWidth, height, strip);
  g.clearAllButton = CreateButton("Clear All", 3 * step, 0, kLabelWidth, height, strip);
  g.clearSelectedButton->Disable();
  g.clearAllButton->Disable();
}

// y accumulates down the rows. Assuming the list reports its 120-pixel height, the exporter row is
// at 0, the source buttons at 28 and the list at 56. The check boxes follow at 182, the
// destination at 210, the prefix check at 238, the four number rows at 266 to 350, and the two
// checks at 378 and 406. Make This starts at 434.
void CreateAtlasEditor() {
  AppGadgets& g = State().gadgets;
  Gadget* panel = g.atlasEditorPanel;
  const int width = panel->ClientWidth();
  const int height = panel->ClientHeight();
  const int controlWidth = width - kControlX;
  int y = 0;

  CreateRowLabel("Exporter Name:", y, panel);
  g.exporterCombo = CreateComboBox(kControlX, y, controlWidth, kRowHeight, panel);
  // Items are added in the iteration order of exporters(), and only each pair's name is used.
  for (const auto& [name, exporter] : exporters()) {
    g.exporterCombo->AddItem(name);
  }
  y += kRowStep;

  CreateRowLabel("Source Paths:", y, panel);
  g.sourceButtonsPanel = CreatePanel(kControlX, y, controlWidth, kRowHeight, panel);
  CreateSourceButtons(g.sourceButtonsPanel);
  y += kRowStep;

  g.sourcePathList = CreateListBox(kControlX, y, controlWidth, kSourceListHeight, panel,
                                   ListSelection::Multiple);
  // y advances by the list's reported height rather than kSourceListHeight.
  y += g.sourcePathList->Height() + kGap;

  g.importPNGCheck = CreateCheckBox("Import PNG", kControlX, y, kLabelWidth, kRowHeight, panel);
  // The JPEG box sits right after the PNG box, one label width further along, with no gap.
  g.importJPEGCheck = CreateCheckBox("Import JPEG", kControlX + kLabelWidth, y, kLabelWidth,
                                     kRowHeight, panel);
  y += kRowStep;

  CreateRowLabel("Destination Path:", y, panel);
  // The field stops where the Browse button begins, so the button sits flush with the panel's
  // right edge.
  g.destinationField = platform::CreateTextField(kControlX, y, width - kControlX - kBrowseWidth,
                                                 kRowHeight, panel);
  g.browseButton = CreateButton("Browse", width - kBrowseWidth, y, kBrowseWidth, kRowHeight, panel);
  y += kRowStep;

  g.prefixItemNamesCheck = CreateCheckBox("Prefix Items With Source Folder Name?", kControlX, y,
                                          controlWidth, kRowHeight, panel);
  y += kRowStep;

  g.maxTextureSizeCombo = CreateNumberRow("Max Texture Size:", y, controlWidth, panel, PageSizes());
  g.borderCombo = CreateNumberRow("Texture Border:", y, controlWidth, panel, PixelWidths());
  g.bleedingCombo = CreateNumberRow("Image Bleeding:", y, controlWidth, panel, PixelWidths());
  g.spacingCombo = CreateNumberRow("Image Spacing:", y, controlWidth, panel, PixelWidths());

  g.multiplePagesCheck = CreateCheckBox("Split Texture Onto Multiple Pages?", kControlX, y,
                                        controlWidth, kRowHeight, panel);
  y += kRowStep;
  g.trimImagesCheck = CreateCheckBox("Trim Invisible Edges On Images?", kControlX, y,
                                     controlWidth, kRowHeight, panel);
  y += kRowStep;

  // Make This takes whatever height remains below the last row. CreateAtlasListColumn reads that
  // height, so the editor must be built before the list column.
  g.makeThisButton = CreateButton("Make This", 0, y, width, height - y, panel);
}

void CreateAtlasListColumn() {
  AppState& state = State();
  AppGadgets& g = state.gadgets;
  Gadget* panel = g.atlasListPanel;
  const int width = panel->ClientWidth();
  const int height = panel->ClientHeight();

  g.atlasButtonsPanel = CreatePanel(0, 0, width, kRowHeight, panel);
  // Integer division leaves any remainder as empty space at the strip's right. For example, a
  // client width of 223 gives five 44-pixel buttons and 3 spare pixels.
  const int buttonWidth = g.atlasButtonsPanel->ClientWidth() / 5;
  const int buttonHeight = g.atlasButtonsPanel->ClientHeight();
  Gadget* strip = g.atlasButtonsPanel;
  g.addAtlasButton = CreateButton("Add", 0 * buttonWidth, 0, buttonWidth, buttonHeight, strip);
  g.editAtlasButton = CreateButton("Edit", 1 * buttonWidth, 0, buttonWidth, buttonHeight, strip);
  g.copyAtlasButton = CreateButton("Copy", 2 * buttonWidth, 0, buttonWidth, buttonHeight, strip);
  g.deleteAtlasButton = CreateButton("Delete", 3 * buttonWidth, 0, buttonWidth, buttonHeight, strip);
  g.clearAtlasesButton = CreateButton("Clear", 4 * buttonWidth, 0, buttonWidth, buttonHeight, strip);

  const int listY = g.atlasButtonsPanel->Height() + kGap;
  const int makeHeight = g.makeThisButton->Height();
  // The list's height subtracts the gap and Make This's height from the panel height. This leaves
  // room for Make All at the bottom, as tall as Make This.
  g.atlasList = CreateListBox(0, listY, width, height - listY - kGap - makeHeight, panel,
                              ListSelection::Single);
  // The strip is kept in State().atlasIcons and then set on atlasList.
  state.atlasIcons = platform::LoadIconStrip(kAtlasIconsPath);
  g.atlasList->SetIconStrip(state.atlasIcons);

  g.makeAllButton = CreateButton("Make All", 0, listY + g.atlasList->Height() + kGap, width,
                                 makeHeight, panel);
}

}  // namespace

// The four builders run in this order. CreatePanels needs the window, the editor needs its panel,
// and the list column reads makeThisButton's height.
void CreateMainWindow() {
  AppGadgets& g = State().gadgets;
  g.mainWindow = platform::CreateWindow(
      "Ornivel", 0, 0, 800, 560, nullptr,
      platform::WindowTitleBar | platform::WindowMenuBar | platform::WindowCentre |
          platform::WindowAcceptFiles);
  CreateMenus();
  CreatePanels();
  CreateAtlasEditor();
  CreateAtlasListColumn();
}

}  // namespace ornivel::app
