/*
 * Checks the trace table, reached through TraceText, TraceFunction and TraceRows, from three
 * sides. A fixed list of site, text and function is compared with the lookups, and each table row
 * must in turn appear in that list, so neither can change alone. The rows are then checked as a
 * table: position equals enum value, and no two texts are equal. Last, the circuit sources are
 * joined into one string and the function of each row is searched for in it. That string is built
 * on first use and not changed afterwards, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "circuit/values/TraceSites.h"
#include "tests/common/TestPaths.h"

using namespace zelk;

namespace {

// One expected row, filled by position in the list below. Text and Function have the same type, so
// swapping the two in a new row still compiles and shows up only when the test runs.
struct TExpectedTrace {
  // The key for both lookups. The rows below may stand in any order, since they are collected into
  // a set; the order of the table itself is checked separately, against the enum values.
  TTraceSite Site;
  // Compared as a whole, so punctuation and blanks at the end count. The mouse event texts end in
  // a colon and a space, and several export texts end in a semicolon. Trimming one of them here or
  // in the table breaks the match.
  const char* Text;
  // The qualified name of the function, without a parameter list. Its class need not agree with
  // the prefix of the text: the text TZELKMainForm.SaveCircuit goes with TCircuitDocuments::Save.
  // After a function is renamed, this name changes together with the table, while the text stays
  // as it is.
  const char* Function;
};

// The texts as users, reports and the older tests know them, byte for byte.
const TExpectedTrace kExpected[] = {
    {TTraceSite::CircuitDatabaseCheckTextBoxResize, "TOComponenti.CheckTextBoxResize",
     "TCircuitDatabase::CheckTextBoxResize"},
    {TTraceSite::CircuitDatabaseResizeTextBox, "TOComponenti.ResizeTextBox", "TCircuitDatabase::ResizeTextBox"},
    {TTraceSite::CircuitDatabaseSetTextBoxArrow, "TOComponenti.SetTextBoxArrow", "TCircuitDatabase::SetTextBoxArrow"},
    {TTraceSite::CircuitDatabaseClearTextBoxArrow, "TOComponenti.ClearTextBoxArrow",
     "TCircuitDatabase::ClearTextBoxArrow"},
    {TTraceSite::CircuitDatabaseUpdateTextBox, "TOComponenti.UpdateTextBox", "TCircuitDatabase::UpdateTextBox"},
    {TTraceSite::CircuitDatabaseUpdateIntTimer, "TOComponenti.UpdateIntTimer", "TCircuitDatabase::UpdateIntTimer"},
    {TTraceSite::CircuitDatabaseUnconnectDeleteComponent, "TOComponenti.UnconnectDeleteComponent",
     "TCircuitDatabase::UnconnectDeleteComponent"},
    {TTraceSite::CircuitDatabaseUnconnectSegment, "TOComponenti.UnconnectSegment",
     "TCircuitDatabase::UnconnectSegment"},
    {TTraceSite::CircuitDatabaseDeleteOneComponent, "TOComponenti.DeleteOneComponent",
     "TCircuitDatabase::DeleteOneComponent"},
    {TTraceSite::CircuitDatabaseDeleteOneSegment, "TOComponenti.DeleteOneSegment",
     "TCircuitDatabase::DeleteOneSegment"},
    {TTraceSite::CircuitDatabaseUndoDeleteOneComponent, "TOComponenti.UndoDeleteOneComponent",
     "TUndoPlayer::UndoDeleteOneComponent"},
    {TTraceSite::CircuitDatabaseUndoDeleteOneSegment, "TOComponenti.UndoDeleteOneSegment",
     "TUndoPlayer::UndoDeleteOneSegment"},
    {TTraceSite::CircuitDatabaseUndoSegmentUnlink, "TOComponenti.UndoSegmentUnlink", "TUndoPlayer::UndoSegmentUnlink"},
    {TTraceSite::CircuitDatabaseUndoComponentUnlink, "TOComponenti.ReconnectComponent",
     "TUndoPlayer::UndoComponentUnlink"},
    {TTraceSite::CircuitDatabaseInsertActiveComponent, "TOComponenti.InsertActiveComponent",
     "TCircuitDatabase::InsertActiveComponent"},
    {TTraceSite::CircuitDatabaseUndoInsertActiveComponent, "TOComponenti.UndoInsertActiveComponent",
     "TUndoPlayer::UndoInsertActiveComponent"},
    {TTraceSite::CircuitDatabaseGetBussesAroundSplit, "TOComponenti.GetBussesAroundSplit",
     "TCircuitDatabase::GetBussesAroundSplit"},
    {TTraceSite::CircuitDatabaseMergeSplitSuperSets, "TOComponenti.MergeSplitSuperSets",
     "TCircuitDatabase::MergeSplitSuperSets"},
    {TTraceSite::CircuitDatabaseMoveSelectedObjects, "TOComponenti.MoveSelectedObjects",
     "TCircuitDatabase::MoveSelectedObjects"},
    {TTraceSite::CircuitDatabaseRebuildNetListSuperSet, "TOComponenti.NetListSuperSet_ReBuild",
     "TCircuitDatabase::RebuildNetListSuperSet"},
    {TTraceSite::CircuitDatabaseRebuildSuperSetIDs, "TOComponenti.SuperSetIDs_ReBuild",
     "TCircuitDatabase::RebuildSuperSetIDs"},
    {TTraceSite::CircuitDatabaseRecoverSuperSetBusNames, "TOComponenti.SuperSetIDs_BusNameRecovery",
     "TCircuitDatabase::RecoverSuperSetBusNames"},
    {TTraceSite::CircuitDatabasePasteObjectGroup, "TOComponenti.PasteObjectGroup",
     "TCircuitDatabase::PasteObjectGroup"},
    {TTraceSite::CircuitDatabaseCheckComponentPlacement, "TOComponenti.CheckComponentPlacement",
     "TCircuitDatabase::CheckComponentPlacement"},
    {TTraceSite::CircuitDatabaseInsertNewSegm, "TOComponenti.InsertNewSegm", "TCircuitDatabase::InsertNewSegm"},
    {TTraceSite::CircuitDatabaseUndoInsertNewSegm, "TOComponenti.UndoInsertNewSegm", "TUndoPlayer::UndoInsertNewSegm"},
    {TTraceSite::CircuitDatabaseObjectSelectByID, "TOComponenti.ObjectSelectByID",
     "TCircuitDatabase::ObjectSelectByID"},
    {TTraceSite::CircuitDatabaseDeleteSelectedObjectsGroup, "TOComponenti.DeleteSelectedObjectsGroup",
     "TCircuitDatabase::DeleteSelectedObjectsGroup"},
    {TTraceSite::CircuitDatabaseGetSplitWiringInfo, "TOComponenti.GetSplitWiringInfo", "zelk::GetSplitWiringInfo"},
    {TTraceSite::CircuitDatabaseUpdateBusTap, "TOComponenti.UpdateBusTap", "zelk::UpdateBusTap"},
    {TTraceSite::CircuitDatabaseUpdateSelectedTapIndexes, "TOComponenti.UpdateSelectedTapIndexes",
     "zelk::UpdateSelectedTapIndexes"},
    {TTraceSite::CircuitDatabaseSaveUndoSelectedTapIndexes, "TOComponenti.SaveUndoSelectedTapIndexes",
     "zelk::SaveUndoSelectedTapIndexes"},
    {TTraceSite::CircuitDatabaseUndoTapsGroupUpdate, "TOComponenti.UndoTapsGroupUpdate", "zelk::UndoTapsGroupUpdate"},
    {TTraceSite::CircuitDatabaseChangeBusSegmentSetIndexes, "TOComponenti.ChangeBusSegmentSetIndexes",
     "zelk::ChangeBusSegmentSetIndexes"},
    {TTraceSite::CircuitDatabaseUndoChangeBusSegmentSetIndexes, "TOComponenti.UndoChangeBusSegmentSetIndexes",
     "zelk::UndoChangeBusSegmentSetIndexes"},
    {TTraceSite::CircuitDatabaseChangeBusLabelFlags, "TOComponenti.ChangeBusLabelFlags", "zelk::ChangeBusLabelFlags"},
    {TTraceSite::CircuitDatabaseChangeBusLabelPosition, "TOComponenti.ChangeBusLabelPosition",
     "zelk::ChangeBusLabelPosition"},
    {TTraceSite::CircuitDatabaseUndoOneStep, "TOComponenti.UndoList_UndoOneStep", "TUndoPlayer::UndoOneStep"},
    {TTraceSite::CircuitDatabaseWriteZLKObject, "TOComponenti.WriteZLKObject", "TCircuitFileCodec::WriteZLKObject"},
    {TTraceSite::CircuitDatabaseWriteVEX8FirmWareTo, "TOComponenti.WriteVEX8FirmWareTo",
     "TCircuitFileCodec::WriteVEX8FirmWareTo"},
    {TTraceSite::CircuitDatabaseReadFSMstreamFrom, "TOComponenti.ReadFSMstreamFrom",
     "TCircuitFileCodec::ReadFSMstreamFrom"},
    {TTraceSite::CircuitDatabaseReadVEX8FirmWareFrom, "TOComponenti.ReadVEX8FirmWareFrom",
     "TCircuitFileCodec::ReadVEX8FirmWareFrom"},
    {TTraceSite::CircuitDatabaseLoadFSMStreamFromFile, "TOComponenti.LoadFSMStreamFromFile",
     "TCircuitFileCodec::LoadFSMStreamFromFile"},
    {TTraceSite::CircuitDatabaseReadZLKObject, "TOComponenti.ReadZLKObject", "TCircuitFileCodec::ReadZLKObject"},
    {TTraceSite::CircuitDatabaseWriteSelectionToStream, "TOComponenti.WriteSelectionToStream",
     "TCircuitFileCodec::WriteSelectionToStream"},
    {TTraceSite::CircuitDatabaseSaveSelectionToClipboard, "TOComponenti.SaveSelectionToClipboard",
     "TCircuitFileCodec::SaveSelectionToClipboard"},
    {TTraceSite::CircuitDatabaseSaveCircuitImageToClipboard, "TOComponenti.SaveCircuitImageToClipboard",
     "TCircuitFileCodec::SaveCircuitImageToClipboard"},
    {TTraceSite::CircuitDatabasePasteSetupAuxDataVEX8, "TOComponenti.Paste_SetupAuxData_VEX8",
     "TCircuitFileCodec::Paste_SetupAuxData_VEX8"},
    {TTraceSite::CircuitDatabasePasteSetupAuxDataMSF, "TOComponenti.Paste_SetupAuxData_MSF",
     "TCircuitFileCodec::Paste_SetupAuxData_MSF"},
    {TTraceSite::CircuitDatabaseReadObjectsFromStream, "TOComponenti.ReadObjectsFromStream",
     "TCircuitFileCodec::ReadObjectsFromStream"},
    {TTraceSite::CircuitDatabaseReadObjectsFromClipBoard, "TOComponenti.ReadObjectsFromClipBoard",
     "TCircuitFileCodec::ReadObjectsFromClipBoard"},
    {TTraceSite::CircuitDatabaseDuplicatePasteSelection, "TOComponenti.DuplicatePasteSelection",
     "TCircuitFileCodec::DuplicatePasteSelection"},
    {TTraceSite::CircuitDatabaseGlobalErrorCheck, "TOComponenti.GlobalErrorCheck", "zelk::GlobalErrorCheck"},
    {TTraceSite::CircuitDatabaseAssemblyLoadVEX8FirmWare, "TOComponenti.AssemblyLoadVEX8FirmWare",
     "zelk::AssemblyLoadVEX8FirmWare"},
    {TTraceSite::CircuitDatabaseLoadVEX8FlashRom, "TOComponenti.LoadVEX8FlashRom", "zelk::LoadVEX8FlashRom"},
    {TTraceSite::CircuitDatabaseUndoLoadVEX8FlashRom, "TOComponenti.UndoLoadVEX8FlashRom",
     "zelk::UndoLoadVEX8FlashRom"},
    {TTraceSite::DocumentBaseAddItem, "TODatiClass.AddItem", "TDocumentBase::AddItem"},
    {TTraceSite::ZELKEditorCircuitMouseDownEvent,
     "TZELKMainForm.EventoCircuitoMouseDown: Error during Mouse Down Processing: ", "TEditor::CircuitMouseDownEvent"},
    {TTraceSite::ZELKEditorCircuitMouseMoveEvent,
     "TZELKMainForm.EventoCircuitoMouseMove: Error during Mouse Move Processing: ", "TEditor::CircuitMouseMoveEvent"},
    {TTraceSite::ZELKEditorCircuitMouseUpEvent,
     "TZELKMainForm.EventoCircuitoMouseUp: Error during Mouse Up Processing: ", "TEditor::CircuitMouseUpEvent"},
    {TTraceSite::ZELKEditorEditorDblClick, "TZELKMainForm.EditorDblClick", "TEditor::EditorDblClick"},
    {TTraceSite::ZELKEditorEventTimerMouseOnEditor, "TZELKMainForm.EventTimerMouseOnEditor",
     "TEditor::EventTimerMouseOnEditor"},
    {TTraceSite::ZELKEditorChooseInsertKind, "TZELKMainForm.ChooseInsertKind", "TEditor::ChooseInsertKind"},
    {TTraceSite::ZELKEditorChooseBusWidth, "TZELKMainForm.ChooseBusWidth", "TEditor::ChooseBusWidth"},
    {TTraceSite::ZELKMainFormCreateActivateMolvoIPC, "TZELKMainForm.CreateActivateMolvoIPC",
     "TMainWindow::CreateActivateMolvoIPC"},
    {TTraceSite::ZELKMainFormSaveCircuit, "TZELKMainForm.SaveCircuit", "TCircuitDocuments::Save"},
    {TTraceSite::SaveImageDlgSaveImageWithName, "TSaveImageDlg.SaveImageWithName",
     "TSaveImageDialog::SaveImageWithName"},
    {TTraceSite::SaveImageDlgPreviewImage, "TSaveImageDlg.PreviewImage", "TSaveImageDialog::PreviewImage"},
    {TTraceSite::ReadProgramSettings, "ZELKRegistry.LeggiImpostazioni", "zelk::ui::ReadProgramSettings"},
    {TTraceSite::SaveProgramSettings, "ZELKRegistry.SalvaImpostazioni", "zelk::ui::SaveProgramSettings"},
    {TTraceSite::ReadRecentFileList, "ZELKRegistry.LeggiFileRecenti", "zelk::ui::ReadRecentFileList"},
    {TTraceSite::SaveRecentFileList, "ZELKRegistry.SalvaFileRecenti", "zelk::ui::SaveRecentFileList"},
    {TTraceSite::SimulatorCompileNetwork, "TOSimulatore.CompileNetwork", "TSimulator::CompileNetwork"},
    {TTraceSite::SimulatorBuildNetwork, "TOSimulatore.BuildNetwork", "TSimulator::BuildNetwork"},
    {TTraceSite::SimulatorOutSignalChanged, "TOSimulatore.OutSignalChanged", "TSimulator::OutSignalChanged"},
    {TTraceSite::SimulatorContinueSimulationTiming, "TOSimulatore.ContinueSimulationTiming",
     "TSimulator::ContinueSimulationTiming"},
    {TTraceSite::ItemManagerConstructor, "TItemManager.Create", "TItemManager::TItemManager"},
    {TTraceSite::ItemManagerUpdateIntegerTrack, "TItemManager.UpdateIntegerTrack", "TItemManager::UpdateIntegerTrack"},
    {TTraceSite::ItemManagerChangeInitialArray4Transition, "TItemManager.ChangeInitialArray4Transition",
     "TItemManager::ChangeInitialArray4Transition"},
    {TTraceSite::ItemManagerUndoChangeInitialArray4Transition, "TItemManager.UndoChangeInitialArray4Transition",
     "TItemManager::UndoChangeInitialArray4Transition"},
    {TTraceSite::ItemManagerRedoChangeInitialArray4Transition, "TItemManager.RedoChangeInitialArray4Transition",
     "TItemManager::RedoChangeInitialArray4Transition"},
    {TTraceSite::ItemManagerChangeInitialArray8Transition, "TItemManager.ChangeInitialArray8Transition",
     "TItemManager::ChangeInitialArray8Transition"},
    {TTraceSite::ItemManagerUndoChangeInitialArray8Transition, "TItemManager.UndoChangeInitialArray8Transition",
     "TItemManager::UndoChangeInitialArray8Transition"},
    {TTraceSite::ItemManagerRedoChangeInitialArray8Transition, "TItemManager.RedoChangeInitialArray8Transition",
     "TItemManager::RedoChangeInitialArray8Transition"},
    {TTraceSite::ItemManagerChangeMSFObservedTracks, "TItemManager.ChangeMSFObservedTracks",
     "TItemManager::ChangeMSFObservedTracks"},
    {TTraceSite::ItemManagerUndoChangeMSFObservedTracks, "TItemManager.UndoChangeMSFObservedTracks",
     "TItemManager::UndoChangeMSFObservedTracks"},
    {TTraceSite::ItemManagerRedoChangeMSFObservedTracks, "TItemManager.RedoChangeMSFObservedTracks",
     "TItemManager::RedoChangeMSFObservedTracks"},
    {TTraceSite::ItemManagerChangeMicroObservedTracks, "TItemManager.ChangeMicroObservedTracks",
     "TItemManager::ChangeMicroObservedTracks"},
    {TTraceSite::ItemManagerUndoChangeMicroObservedTracks, "TItemManager.UndoChangeMicroObservedTracks",
     "TItemManager::UndoChangeMicroObservedTracks"},
    {TTraceSite::ItemManagerRedoChangeMicroObservedTracks, "TItemManager.RedoChangeMicroObservedTracks",
     "TItemManager::RedoChangeMicroObservedTracks"},
    {TTraceSite::ItemManagerLoadPackedTransitions, "TItemManager.LoadPackedTransitions",
     "TItemManager::LoadPackedTransitions"},
    {TTraceSite::SignalListUndoDeleteInputTransition, "TSignalList.UndoDeleteInputTransition",
     "TSignalList::UndoDeleteInputTransition"},
    {TTraceSite::SignalListRedoDeleteInputTransition, "TSignalList.RedoDeleteInputTransition",
     "TSignalList::RedoDeleteInputTransition"},
    {TTraceSite::SignalListUndoInsertInputTransition, "TSignalList.UndoInsertInputTransition",
     "TSignalList::UndoInsertInputTransition"},
    {TTraceSite::SignalListRedoInsertInputTransition, "TSignalList.RedoInsertInputTransition",
     "TSignalList::RedoInsertInputTransition"},
    {TTraceSite::SignalListUndoMoveInputTransition, "TSignalList.UndoMoveInputTransition",
     "TSignalList::UndoMoveInputTransition"},
    {TTraceSite::SignalListRedoMoveInputTransition, "TSignalList.RedoMoveInputTransition",
     "TSignalList::RedoMoveInputTransition"},
    {TTraceSite::SignalListConstructor, "TSignalList.Create", "TSignalList::TSignalList"},
    {TTraceSite::SignalListInitFirstWaveItem, "TSignalList.InitFirstWaveItem", "TSignalList::InitFirstWaveItem"},
    {TTraceSite::SignalListInitFirstIntegerItem, "TSignalList.InitFirstIntegerItem",
     "TSignalList::InitFirstIntegerItem"},
    {TTraceSite::SignalListAddInputTransition, "TSignalList.AddInputTransition", "TSignalList::AddInputTransition"},
    {TTraceSite::SignalListAddWaveItem, "TSignalList.AddWaveItem", "TSignalList::AddWaveItem"},
    {TTraceSite::SignalListAddAlternatingEdges, "TSignalList.AddAlternatingEdges", "TSignalList::AddAlternatingEdges"},
    {TTraceSite::SignalListAddIntegerItem, "TSignalList.AddIntegerItem", "TSignalList::AddIntegerItem"},
    {TTraceSite::SignalListAppendIntegerItem, "TSignalList.AppendIntegerItem", "TSignalList::AppendIntegerItem"},
    {TTraceSite::SignalListInsertInputTransition, "TSignalList.InsertInputTransition",
     "TSignalList::InsertInputTransition"},
    {TTraceSite::SignalListDeleteInputTransition, "TSignalList.DeleteInputTransition",
     "TSignalList::DeleteInputTransition"},
    {TTraceSite::SignalListMoveInputTransition, "TSignalList.MoveInputTransition", "TSignalList::MoveInputTransition"},
    {TTraceSite::SignalListChangeInitialValue, "TSignalList.ChangeInitialValue", "TSignalList::ChangeInitialValue"},
    {TTraceSite::SignalListRestoreInitialValue, "TSignalList.RestoreInitialValue", "TSignalList::RestoreInitialValue"},
    {TTraceSite::SignalListReapplyInitialValue, "TSignalList.ReapplyInitialValue", "TSignalList::ReapplyInitialValue"},
    {TTraceSite::SignalListChangeInitialBinaryTransition, "TSignalList.ChangeInitialBinaryTransition",
     "TSignalList::ChangeInitialBinaryTransition"},
    {TTraceSite::SignalListUndoChangeInitialBinaryTransition, "TSignalList.UndoChangeInitialBinaryTransition",
     "TSignalList::UndoChangeInitialBinaryTransition"},
    {TTraceSite::SignalListRedoChangeInitialBinaryTransition, "TSignalList.RedoChangeInitialBinaryTransition",
     "TSignalList::RedoChangeInitialBinaryTransition"},
    {TTraceSite::SignalListChangeClockGeneratorParams, "TSignalList.ChangeClockGeneratorParams",
     "TSignalList::ChangeClockGeneratorParams"},
    {TTraceSite::SignalListUndoChangeClockGeneratorParams, "TSignalList.UndoChangeClockGeneratorParams",
     "TSignalList::UndoChangeClockGeneratorParams"},
    {TTraceSite::SignalListRedoChangeClockGeneratorParams, "TSignalList.RedoChangeClockGeneratorParams",
     "TSignalList::RedoChangeClockGeneratorParams"},
    {TTraceSite::LargeListConstructor, "TLargeList.Create", "TLargeList::TLargeList"},
    {TTraceSite::LargeListAddSlow, "TLargeList.Add", "TLargeList::AddSlow"},
    {TTraceSite::LargeListInsert, "TLargeList.Insert", "TLargeList::Insert"},
    {TTraceSite::LargeListDelete, "TLargeList.Delete", "TLargeList::Delete"},
    {TTraceSite::TimingDiagramChangeInputTransition, "TODiagramma.ChangeInputTransition",
     "TTimingDiagram::ChangeInputTransition"},
    {TTraceSite::TimingDiagramUndo, "TODiagramma.EditUndoList_UndoOneStep", "TTimingDiagram::Undo"},
    {TTraceSite::TimingDiagramRedo, "TODiagramma.EditRedoList_RedoOneStep", "TTimingDiagram::Redo"},
    {TTraceSite::TransitionsUndoChangeInitialBinaryTransition, "TTransitions.UndoChangeInitialBinaryTransition",
     "TTransitions::UndoChangeInitialBinaryTransition"},
    {TTraceSite::TransitionsRedoChangeInitialBinaryTransition, "TTransitions.RedoChangeInitialBinaryTransition",
     "TTransitions::RedoChangeInitialBinaryTransition"},
    {TTraceSite::TransitionsUndoChangeInitialArray4Transition, "TTransitions.UndoChangeInitialArray4Transition",
     "TTransitions::UndoChangeInitialArray4Transition"},
    {TTraceSite::TransitionsRedoChangeInitialArray4Transition, "TTransitions.RedoChangeInitialArray4Transition",
     "TTransitions::RedoChangeInitialArray4Transition"},
    {TTraceSite::TransitionsUndoChangeInitialArray8Transition, "TTransitions.UndoChangeInitialArray8Transition",
     "TTransitions::UndoChangeInitialArray8Transition"},
    {TTraceSite::TransitionsRedoChangeInitialArray8Transition, "TTransitions.RedoChangeInitialArray8Transition",
     "TTransitions::RedoChangeInitialArray8Transition"},
    {TTraceSite::TransitionsUndoChangeClockGeneratorParams, "TTransitions.UndoChangeClockGeneratorParams",
     "TTransitions::UndoChangeClockGeneratorParams"},
    {TTraceSite::TransitionsRedoChangeClockGeneratorParams, "TTransitions.RedoChangeClockGeneratorParams",
     "TTransitions::RedoChangeClockGeneratorParams"},
    {TTraceSite::TransitionsUndoChangeMSFObservedTracks, "TTransitions.UndoChangeMSFObservedTracks",
     "TTransitions::UndoChangeMSFObservedTracks"},
    {TTraceSite::TransitionsRedoChangeMSFObservedTracks, "TTransitions.RedoChangeMSFObservedTracks",
     "TTransitions::RedoChangeMSFObservedTracks"},
    {TTraceSite::TransitionsUndoChangeMicroObservedTracks, "TTransitions.UndoChangeMicroObservedTracks",
     "TTransitions::UndoChangeMicroObservedTracks"},
    {TTraceSite::TransitionsRedoChangeMicroObservedTracks, "TTransitions.RedoChangeMicroObservedTracks",
     "TTransitions::RedoChangeMicroObservedTracks"},
    {TTraceSite::TransitionsUndoDeleteInputTransition, "TTransitions.UndoDeleteInputTransition",
     "TTransitions::UndoDeleteInputTransition"},
    {TTraceSite::TransitionsRedoDeleteInputTransition, "TTransitions.RedoDeleteInputTransition",
     "TTransitions::RedoDeleteInputTransition"},
    {TTraceSite::TransitionsUndoInsertInputTransition, "TTransitions.UndoInsertInputTransition",
     "TTransitions::UndoInsertInputTransition"},
    {TTraceSite::TransitionsRedoInsertInputTransition, "TTransitions.RedoInsertInputTransition",
     "TTransitions::RedoInsertInputTransition"},
    {TTraceSite::TransitionsUndoMoveInputTransition, "TTransitions.UndoMoveInputTransition",
     "TTransitions::UndoMoveInputTransition"},
    {TTraceSite::TransitionsRedoMoveInputTransition, "TTransitions.RedoMoveInputTransition",
     "TTransitions::RedoMoveInputTransition"},
    {TTraceSite::TransitionsLoadInputSequences, "TTransitions.LoadInputSequences", "TTransitions::LoadInputSequences"},
    {TTraceSite::TimingDiagramFormInitTimingDiagram, "TTimingDiagramForm.Init_TimingDiagram",
     "TTimingWindow::InitTimingDiagram"},
    {TTraceSite::TimingDiagramFormStartSimulation, "TTimingDiagramForm.Start_Simulation",
     "TTimingWindow::Start_Simulation"},
    {TTraceSite::TimingDiagramFormExecutePropertiesDialog, "TTimingDiagramForm.ExecutePropertiesDialog",
     "TTimingWindow::ExecutePropertiesDialog"},
    {TTraceSite::VHDLExchangeExportPutFSMStreamToArea, "TExportVHDLFrame.PutFSMStreamToArea;",
     "TVHDLExchangeExport::PutFSMStreamToArea"},
    {TTraceSite::VHDLExchangeExportGetVHDLStreamFromArea, "TExportVHDLFrame.GetVHDLStreamFromArea;",
     "TVHDLExchangeExport::GetVHDLStreamFromArea"},
    {TTraceSite::VHDLExportInitConversion, "TExportVHDLFrame.InitConversion;", "TVHDLExport::InitConversion"},
    {TTraceSite::VHDLExportConvertSchematicToVHDL, "TExportVHDLFrame.ConvertSchematicToVHDL;",
     "TVHDLExport::ConvertSchematicToVHDL"},
    {TTraceSite::VHDLExportSaveVHDLFiles, "TExportVHDLFrame.SaveVHDLFiles;", "TVHDLExport::SaveVHDLFiles"},
    {TTraceSite::VHDLExportSaveAndReport, "\"aSavedFileList\" creation failed", "TVHDLExport::SaveAndReport"},
    {TTraceSite::ExportToVHDLDlgInitializeConversion, "TExportToVHDLDlg.InitializeConversion;",
     "TExportDialog::InitializeConversion"},
    {TTraceSite::TestOnFPGAExpertDlgInitializeExpert, "TTestOnFPGAExpertDlg.InitializeExpert;",
     "TFPGAExpertDialog::InitializeExpert"},
    {TTraceSite::TestOnFPGAExpertDlgButtonGenerateClick, "TExportFPGADlg.GenerateProjectFiles",
     "TFPGAExpertDialog::ButtonGenerateClick"},
};

// Every C++ source of the circuit program, read once.
const std::string& CircuitSources() {
  // A static local is initialised once, on the first call, so the directory is walked a single
  // time however many rows are looked up. If the walk throws, for instance because the folder does
  // not exist, the string counts as not initialised and the next call tries again.
  static const std::string all = [] {
    std::string text;
    // The walk goes down into subfolders and its order is unspecified. That does no harm here,
    // because the text is only searched for names and no result depends on which file comes first.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(testing_support::SourceDir() / "circuit")) {
      // The extension includes its dot, hence the comparison with ".cpp" and ".h"; sources with
      // another extension would not be seen. The stem is the file name without the extension, so
      // one comparison leaves out both TraceSites.h and TraceSites.cpp, in whatever subfolder they
      // stand.
      const auto ext = entry.path().extension();
      // The table itself names every function; only the code counts.
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h") || entry.path().stem() == "TraceSites") continue;
      // Binary mode takes the bytes as they are, without translating line ends. A file that cannot
      // be opened raises no error here: it adds nothing but the line break, and the functions it
      // defines are then reported as not defined by the last test.
      std::ifstream in(entry.path(), std::ios::binary);
      // A new stream for each file matters, because inserting an empty buffer sets the fail bit.
      // With one stream shared by the whole walk, a single empty file would make the files after
      // it read as empty too.
      std::ostringstream s;
      s << in.rdbuf();
      text += s.str();
      // The line break keeps the end of one file from joining the start of the next. Without it, a
      // file ending in a class name and two colons, followed by one that starts with a function
      // name, could form a match that stands in neither.
      text += '\n';
    }
    return text;
  }();
  // The reference stays valid until the program ends, because the string is static. Callers can
  // keep it without copying the whole source text.
  return all;
}

}  // namespace

// Works in both directions. The loop over the expected rows finds a changed text or function, and
// the loop over the table finds a site that was added there but not here. Adding a site therefore
// takes an edit in both places.
TEST(TraceSites, KeepTheirTextsAndFunctions) {
  // Collects the sites met in the first loop for the reverse check. Being a set, it merges a site
  // listed twice, so a repeated row does not fail by itself; both copies are still compared with
  // the table.
  std::set<TTraceSite> listed;
  for (const TExpectedTrace& e : kExpected) {
    // The two comparisons below carry no message of their own. The scoped trace adds the function
    // name to each failure inside this pass, which shows the row at fault among the many in the
    // list.
    SCOPED_TRACE(e.Function);
    // The site is turned into its text by the lookup and not by walking the rows, so this also
    // exercises the path from an enum value to its row. An error in the row order would show here
    // as the text of a different site.
    EXPECT_EQ(TraceText(e.Site), e.Text);
    EXPECT_EQ(TraceFunction(e.Site), e.Function);
    listed.insert(e.Site);
  }
  // A row added to the table is added here too, with its text.
  for (const TTraceRow& row : TraceRows()) EXPECT_TRUE(listed.count(row.Site)) << row.Text;
}

// Checks the table without the expected list: its order, the form of its texts and that they are
// distinct. Functions may repeat, since one function can hold several trace sites, but a text must
// lead back to a single row.
TEST(TraceSites, RowsAreInOrderWithDistinctTexts) {
  // Maps each text to the function that raises it. Keys and values are views that own no
  // characters, so the table's strings have to outlive this map. The function is kept just for the
  // failure message.
  std::map<std::string_view, std::string_view> byText;
  // Counts the rows as they come, for comparison with the enum values. The count moves on inside
  // the expectation, which evaluates its arguments once, so it advances by one for each row even
  // when the comparison fails.
  size_t index = 0;
  for (const TTraceRow& row : TraceRows()) {
    // Row n must hold the site whose value is n, so the enum has to start at 0 without gaps and
    // the rows have to follow its order. If the row for value 5 were left out, position 5 would
    // hold site 6, and that row and those after it would fail. The first failure marks the place
    // to look.
    EXPECT_EQ(static_cast<size_t>(row.Site), index++) << row.Text;
    EXPECT_FALSE(row.Text.empty());
    // Searches for a carriage return followed directly by a line feed. A text must not contain
    // that pair, so whatever line break belongs around a trace has to be added outside the table.
    EXPECT_EQ(row.Text.find("\r\n"), std::string_view::npos) << row.Text;
    // On a duplicate, emplace inserts nothing and returns the entry already there with fresh set
    // to false. The iterator then points to the earlier row, which is how the message can name
    // both functions that raise the same text. For a new text it points to the entry just made.
    const auto [at, fresh] = byText.emplace(row.Text, row.Function);
    EXPECT_TRUE(fresh) << row.Text << " is raised by " << at->second << " and " << row.Function;
  }
}

// Ties the table to the code by plain text search, without parsing. It relies on how definitions
// are written: a member has its class name, two colons, its own name and the opening parenthesis
// with nothing between them. A member defined inside its class body does not have that form and
// would not be found by it.
TEST(TraceSites, EachNamesAFunctionOfTheSource) {
  // A trace leads to its code: the function of each row is defined in the
  // circuit sources (a renamed function makes its row stale).
  const std::string& sources = CircuitSources();
  // Walks the table and not the expected list, so a newly added row is checked against the sources
  // even before it has been entered above.
  for (const TTraceRow& row : TraceRows()) {
    // An owning copy, because the search text is built from it with substr and the plus operator.
    const std::string name(row.Function);
    // Finds the last pair of colons, so nested namespaces go too: zelk::ui::ReadProgramSettings is
    // searched for as " ReadProgramSettings(". The position is used just for names that start with
    // zelk::, which are sure to contain the pair. Other names are kept whole, as in
    // "TLargeList::Insert(", and a constructor is searched for as "TLargeList::TLargeList(".
    const size_t cut = name.rfind("::");
    // A free function is looked for by its own name inside its namespace.
    const std::string definition = name.rfind("zelk::", 0) == 0 ? " " + name.substr(cut + 2) + "(" : name + "(";
    // The characters around the name keep longer names from counting. The leading blank stops
    // UndoLoadVEX8FlashRom from standing in for LoadVEX8FlashRom, and the parenthesis stops a
    // longer name that merely begins with TTimingDiagram::Undo. The blank also means that a free
    // function has to follow its return type after a space, so a pointer or reference sign set
    // directly against the name would hide it. A failure names the row's function, not the
    // shortened search text.
    EXPECT_NE(sources.find(definition), std::string::npos) << row.Function << " is not defined";
  }
}
