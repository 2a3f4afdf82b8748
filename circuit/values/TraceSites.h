#pragma once
// The trace texts that the circuit program's failures carry in front of their
// message (the dialog shows "TOComponenti.LoadVEX8FlashRom" CR LF the cause),
// in one table keyed by the function that raises them: a trace a user reports
// leads to its code through TraceFunction, and a site names its row, never a
// literal.  Invariants: the texts stay byte for byte (users see them, tests and
// reports compare them), no two rows share a text, and the rows stand in the
// order of the enum, so a site's row is found by its number.
//
// The table lives in circuit/values because every folder that raises a trace
// (the database, the simulator, the timing model, the VHDL export, the
// settings and the windows) may include this folder, and it includes none of
// theirs.  Texts made at run time (the main window's "TZELKMainForm." followed
// by an operation's name) stay at their sites.

#include <cstdint>
#include <span>
#include <string_view>

namespace zelk {

enum class TTraceSite : uint16_t {
  // TCircuitDatabase
  CircuitDatabaseCheckTextBoxResize = 0,
  CircuitDatabaseResizeTextBox,
  CircuitDatabaseSetTextBoxArrow,
  CircuitDatabaseClearTextBoxArrow,
  CircuitDatabaseUpdateTextBox,
  CircuitDatabaseUpdateIntTimer,
  CircuitDatabaseUnconnectDeleteComponent,
  CircuitDatabaseUnconnectSegment,
  CircuitDatabaseDeleteOneComponent,
  CircuitDatabaseDeleteOneSegment,
  CircuitDatabaseUndoDeleteOneComponent,
  CircuitDatabaseUndoDeleteOneSegment,
  CircuitDatabaseUndoSegmentUnlink,
  CircuitDatabaseUndoComponentUnlink,
  CircuitDatabaseInsertActiveComponent,
  CircuitDatabaseUndoInsertActiveComponent,
  CircuitDatabaseGetBussesAroundSplit,
  CircuitDatabaseMergeSplitSuperSets,
  CircuitDatabaseMoveSelectedObjects,
  CircuitDatabaseRebuildNetListSuperSet,
  CircuitDatabaseRebuildSuperSetIDs,
  CircuitDatabaseRecoverSuperSetBusNames,
  CircuitDatabasePasteObjectGroup,
  CircuitDatabaseCheckComponentPlacement,
  CircuitDatabaseInsertNewSegm,
  CircuitDatabaseUndoInsertNewSegm,
  CircuitDatabaseObjectSelectByID,
  CircuitDatabaseDeleteSelectedObjectsGroup,
  CircuitDatabaseGetSplitWiringInfo,
  CircuitDatabaseUpdateBusTap,
  CircuitDatabaseUpdateSelectedTapIndexes,
  CircuitDatabaseSaveUndoSelectedTapIndexes,
  CircuitDatabaseUndoTapsGroupUpdate,
  CircuitDatabaseChangeBusSegmentSetIndexes,
  CircuitDatabaseUndoChangeBusSegmentSetIndexes,
  CircuitDatabaseChangeBusLabelFlags,
  CircuitDatabaseChangeBusLabelPosition,
  CircuitDatabaseUndoOneStep,
  CircuitDatabaseWriteZLKObject,
  CircuitDatabaseWriteVEX8FirmWareTo,
  CircuitDatabaseReadFSMstreamFrom,
  CircuitDatabaseReadVEX8FirmWareFrom,
  CircuitDatabaseLoadFSMStreamFromFile,
  CircuitDatabaseReadZLKObject,
  CircuitDatabaseWriteSelectionToStream,
  CircuitDatabaseSaveSelectionToClipboard,
  CircuitDatabaseSaveCircuitImageToClipboard,
  CircuitDatabasePasteSetupAuxDataVEX8,
  CircuitDatabasePasteSetupAuxDataMSF,
  CircuitDatabaseReadObjectsFromStream,
  CircuitDatabaseReadObjectsFromClipBoard,
  CircuitDatabaseDuplicatePasteSelection,
  CircuitDatabaseGlobalErrorCheck,
  CircuitDatabaseAssemblyLoadVEX8FirmWare,
  CircuitDatabaseLoadVEX8FlashRom,
  CircuitDatabaseUndoLoadVEX8FlashRom,
  // TDocumentBase
  DocumentBaseAddItem,
  // TEditor
  ZELKEditorCircuitMouseDownEvent,
  ZELKEditorCircuitMouseMoveEvent,
  ZELKEditorCircuitMouseUpEvent,
  ZELKEditorEditorDblClick,
  ZELKEditorEventTimerMouseOnEditor,
  ZELKEditorChooseInsertKind,
  ZELKEditorChooseBusWidth,
  // TMainWindow
  ZELKMainFormCreateActivateMolvoIPC,
  ZELKMainFormSaveCircuit,
  // TSaveImageDialog
  SaveImageDlgSaveImageWithName,
  SaveImageDlgPreviewImage,
  // the settings store (free functions of zelk::ui)
  ReadProgramSettings,
  SaveProgramSettings,
  ReadRecentFileList,
  SaveRecentFileList,
  // TSimulator
  SimulatorCompileNetwork,
  SimulatorBuildNetwork,
  SimulatorOutSignalChanged,
  SimulatorContinueSimulationTiming,
  // TItemManager
  ItemManagerConstructor,
  ItemManagerUpdateIntegerTrack,
  ItemManagerChangeInitialArray4Transition,
  ItemManagerUndoChangeInitialArray4Transition,
  ItemManagerRedoChangeInitialArray4Transition,
  ItemManagerChangeInitialArray8Transition,
  ItemManagerUndoChangeInitialArray8Transition,
  ItemManagerRedoChangeInitialArray8Transition,
  ItemManagerChangeMSFObservedTracks,
  ItemManagerUndoChangeMSFObservedTracks,
  ItemManagerRedoChangeMSFObservedTracks,
  ItemManagerChangeMicroObservedTracks,
  ItemManagerUndoChangeMicroObservedTracks,
  ItemManagerRedoChangeMicroObservedTracks,
  ItemManagerLoadPackedTransitions,
  // TSignalList
  SignalListUndoDeleteInputTransition,
  SignalListRedoDeleteInputTransition,
  SignalListUndoInsertInputTransition,
  SignalListRedoInsertInputTransition,
  SignalListUndoMoveInputTransition,
  SignalListRedoMoveInputTransition,
  SignalListConstructor,
  SignalListInitFirstWaveItem,
  SignalListInitFirstIntegerItem,
  SignalListAddInputTransition,
  SignalListAddWaveItem,
  SignalListAddAlternatingEdges,
  SignalListAddIntegerItem,
  SignalListAppendIntegerItem,
  SignalListInsertInputTransition,
  SignalListDeleteInputTransition,
  SignalListMoveInputTransition,
  SignalListChangeInitialValue,
  SignalListRestoreInitialValue,
  SignalListReapplyInitialValue,
  SignalListChangeInitialBinaryTransition,
  SignalListUndoChangeInitialBinaryTransition,
  SignalListRedoChangeInitialBinaryTransition,
  SignalListChangeClockGeneratorParams,
  SignalListUndoChangeClockGeneratorParams,
  SignalListRedoChangeClockGeneratorParams,
  // TLargeList
  LargeListConstructor,
  LargeListAddSlow,
  LargeListInsert,
  LargeListDelete,
  // TTimingDiagram
  TimingDiagramChangeInputTransition,
  TimingDiagramUndo,
  TimingDiagramRedo,
  // TTransitions
  TransitionsUndoChangeInitialBinaryTransition,
  TransitionsRedoChangeInitialBinaryTransition,
  TransitionsUndoChangeInitialArray4Transition,
  TransitionsRedoChangeInitialArray4Transition,
  TransitionsUndoChangeInitialArray8Transition,
  TransitionsRedoChangeInitialArray8Transition,
  TransitionsUndoChangeClockGeneratorParams,
  TransitionsRedoChangeClockGeneratorParams,
  TransitionsUndoChangeMSFObservedTracks,
  TransitionsRedoChangeMSFObservedTracks,
  TransitionsUndoChangeMicroObservedTracks,
  TransitionsRedoChangeMicroObservedTracks,
  TransitionsUndoDeleteInputTransition,
  TransitionsRedoDeleteInputTransition,
  TransitionsUndoInsertInputTransition,
  TransitionsRedoInsertInputTransition,
  TransitionsUndoMoveInputTransition,
  TransitionsRedoMoveInputTransition,
  TransitionsLoadInputSequences,
  // TTimingWindow
  TimingDiagramFormInitTimingDiagram,
  TimingDiagramFormStartSimulation,
  TimingDiagramFormExecutePropertiesDialog,
  // TVHDLExchangeExport
  VHDLExchangeExportPutFSMStreamToArea,
  VHDLExchangeExportGetVHDLStreamFromArea,
  // TVHDLExport
  VHDLExportInitConversion,
  VHDLExportConvertSchematicToVHDL,
  VHDLExportSaveVHDLFiles,
  VHDLExportSaveAndReport,
  // TExportDialog
  ExportToVHDLDlgInitializeConversion,
  // TFPGAExpertDialog
  TestOnFPGAExpertDlgInitializeExpert,
  TestOnFPGAExpertDlgButtonGenerateClick,
};

// One row: the site, the text it raises with and the function that raises it.
struct TTraceRow {
  TTraceSite Site;
  std::string_view Text;
  std::string_view Function;
};

// All rows, in the order of TTraceSite.
std::span<const TTraceRow> TraceRows();

std::string_view TraceText(TTraceSite site);
std::string_view TraceFunction(TTraceSite site);

}  // namespace zelk
