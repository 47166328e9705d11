/*
 * Holds the table of the language's built-in primitives and binds each one to its script name. A
 * row ties a name to a function, a borrowing flag, a sharing class, a description of its cost and
 * an example call. RegisterPrimitives walks the rows and gives each cell it makes its row's place,
 * counted from 1. ScriptPrimitiveEntryOf goes back from such a cell to the row, and
 * ScriptPrimitiveRefused uses that row's class to settle whether a call may go ahead. The table
 * itself is constant, so registration changes only the symbols and the environment it is given.
 */
#include "script/script_primitive_table.h"

#include <cstring>
#include <iterator>

#include "base/work_prices.h"
#include "script/script_account.h"
#include "script/script_cell.h"
#include "script/script_primitives.h"
#include "script/script_runner.h"

// The families' primitives, each defined in its family's file.
namespace script_core {
// The primitives share one signature, a list of operands in and a cell out, so that one column of
// the table can hold them all. These declarations must agree in name and namespace with the
// definitions in the families' files: a mismatch still compiles here and fails only when the
// program is linked.
ScriptCell* PrimIsNull(ScriptCell*);
ScriptCell* PrimIsBoolean(ScriptCell*);
ScriptCell* PrimIsSymbol(ScriptCell*);
ScriptCell* PrimIsNumber(ScriptCell*);
ScriptCell* PrimIsCharacter(ScriptCell*);
ScriptCell* PrimIsString(ScriptCell*);
ScriptCell* PrimIsPair(ScriptCell*);
ScriptCell* PrimIsProcedure(ScriptCell*);
ScriptCell* PrimCharToNumber(ScriptCell*);
ScriptCell* PrimNumberToChar(ScriptCell*);
ScriptCell* PrimStringToNumber(ScriptCell*);
ScriptCell* PrimNumberToString(ScriptCell*);
ScriptCell* PrimSymbolToString(ScriptCell*);
ScriptCell* PrimStringToSymbol(ScriptCell*);
ScriptCell* PrimAdd(ScriptCell*);
ScriptCell* PrimMultiply(ScriptCell*);
// Shares its name with the solid operation in script_solid_operations. The table can write this
// one unqualified only because that namespace is reached through the alias ops and not through a
// using directive.
ScriptCell* PrimSubtract(ScriptCell*);
ScriptCell* PrimDivide(ScriptCell*);
ScriptCell* PrimRemainder(ScriptCell*);
ScriptCell* PrimEqual(ScriptCell*);
ScriptCell* PrimLess(ScriptCell*);
ScriptCell* PrimGreater(ScriptCell*);
ScriptCell* PrimLessEqual(ScriptCell*);
ScriptCell* PrimGreaterEqual(ScriptCell*);
ScriptCell* PrimList(ScriptCell*);
ScriptCell* PrimCons(ScriptCell*);
ScriptCell* PrimAppend(ScriptCell*);
ScriptCell* PrimFirst(ScriptCell*);
ScriptCell* PrimRest(ScriptCell*);
ScriptCell* PrimSetFirst(ScriptCell*);
ScriptCell* PrimSetRest(ScriptCell*);
ScriptCell* PrimReverse(ScriptCell*);
// Turns the elements of a list; the solid operation of the same name is a different function. The
// table writes both with their namespace, so a row cannot pick up the wrong one.
ScriptCell* PrimRotate(ScriptCell*);
ScriptCell* PrimElementAt(ScriptCell*);
ScriptCell* PrimEquivalent(ScriptCell*);
ScriptCell* PrimRandom(ScriptCell*);
// The numeric floor, which script_model's storey primitive shares a name with. Both namespaces are
// opened by using directives further down, so an unqualified PrimFloor in the table would be
// ambiguous and not compile.
ScriptCell* PrimFloor(ScriptCell*);
ScriptCell* PrimSin(ScriptCell*);
ScriptCell* PrimCos(ScriptCell*);
ScriptCell* PrimTan(ScriptCell*);
ScriptCell* PrimAsin(ScriptCell*);
ScriptCell* PrimAcos(ScriptCell*);
ScriptCell* PrimSqrt(ScriptCell*);
ScriptCell* PrimAtan(ScriptCell*);
ScriptCell* PrimVariable(ScriptCell*);
ScriptCell* PrimCommand(ScriptCell*);
ScriptCell* PrimRefresh(ScriptCell*);
ScriptCell* PrimSnap(ScriptCell*);
ScriptCell* PrimGrid(ScriptCell*);
ScriptCell* PrimExhaustive(ScriptCell*);
ScriptCell* PrimRedo(ScriptCell*);
ScriptCell* PrimUndo(ScriptCell*);
ScriptCell* PrimDate(ScriptCell*);
// One function behind five names in the table. Each name gets its own row and therefore its own
// cell and place, so going back from a cell still finds the name it was registered under.
ScriptCell* PrimPlaceholder(ScriptCell*);
}  // namespace script_core
namespace script_model {
ScriptCell* PrimWall(ScriptCell*);
ScriptCell* PrimPost(ScriptCell*);
ScriptCell* PrimCamera(ScriptCell*);
ScriptCell* PrimElevation(ScriptCell*);
// Makes a floor of the building. It has to be written script_model::PrimFloor in the table because
// script_core has a function of the same name and signature, and the compiler could not choose
// between them.
ScriptCell* PrimFloor(ScriptCell*);
ScriptCell* PrimLamp(ScriptCell*);
ScriptCell* PrimOpening(ScriptCell*);
ScriptCell* PrimCurve(ScriptCell*);
ScriptCell* PrimSymbol(ScriptCell*);
ScriptCell* PrimSlab(ScriptCell*);
ScriptCell* PrimDimension(ScriptCell*);
ScriptCell* PrimGeometral(ScriptCell*);
ScriptCell* PrimDelete(ScriptCell*);
ScriptCell* PrimVertex(ScriptCell*);
ScriptCell* PrimDeleteVertex(ScriptCell*);
}  // namespace script_model
namespace script_solids {
ScriptCell* PrimCube(ScriptCell*);
ScriptCell* PrimBox(ScriptCell*);
ScriptCell* PrimCone(ScriptCell*);
ScriptCell* PrimPointedArch(ScriptCell*);
ScriptCell* PrimCylinder(ScriptCell*);
ScriptCell* PrimOctahedron(ScriptCell*);
ScriptCell* PrimPrism(ScriptCell*);
ScriptCell* PrimSphere(ScriptCell*);
ScriptCell* PrimTetrahedron(ScriptCell*);
ScriptCell* PrimTorus(ScriptCell*);
ScriptCell* PrimTube(ScriptCell*);
ScriptCell* PrimVault(ScriptCell*);
ScriptCell* PrimDome(ScriptCell*);
ScriptCell* PrimArrow(ScriptCell*);
ScriptCell* PrimExtrusion(ScriptCell*);
ScriptCell* PrimRevolution(ScriptCell*);
ScriptCell* PrimLoft(ScriptCell*);
ScriptCell* PrimShell(ScriptCell*);
ScriptCell* PrimTerrain(ScriptCell*);
ScriptCell* PrimQuadric(ScriptCell*);
}  // namespace script_solids
namespace script_solid_operations {
// This family is named through the alias ops in the table. Opening it with a using directive like
// the other families would make the arithmetic row's plain PrimSubtract ambiguous.
ScriptCell* PrimTranslate(ScriptCell*);
ScriptCell* PrimRotate(ScriptCell*);
ScriptCell* PrimScale(ScriptCell*);
ScriptCell* PrimCopy(ScriptCell*);
ScriptCell* PrimLinearArray(ScriptCell*);
ScriptCell* PrimRadialArray(ScriptCell*);
ScriptCell* PrimMirror(ScriptCell*);
ScriptCell* PrimIntersect(ScriptCell*);
ScriptCell* PrimSubtract(ScriptCell*);
ScriptCell* PrimUnite(ScriptCell*);
ScriptCell* PrimDesignate(ScriptCell*);
ScriptCell* PrimTexture(ScriptCell*);
ScriptCell* PrimColour(ScriptCell*);
ScriptCell* PrimSmash(ScriptCell*);
ScriptCell* PrimArea(ScriptCell*);
ScriptCell* PrimVolume(ScriptCell*);
ScriptCell* PrimCentres(ScriptCell*);
ScriptCell* PrimPolylineLength(ScriptCell*);
ScriptCell* PrimSmoothLine(ScriptCell*);
ScriptCell* PrimEllipse(ScriptCell*);
ScriptCell* PrimTrajectory(ScriptCell*);
ScriptCell* PrimCurveGrid(ScriptCell*);
ScriptCell* PrimOffsetGrid(ScriptCell*);
}  // namespace script_solid_operations
namespace script_interface {
ScriptCell* PrimSelectWhere(ScriptCell*);
ScriptCell* PrimSelectByTag(ScriptCell*);
ScriptCell* PrimClearSelection(ScriptCell*);
ScriptCell* PrimLegend(ScriptCell*);
ScriptCell* PrimWebForm(ScriptCell*);
ScriptCell* PrimBrowserTopic(ScriptCell*);
ScriptCell* PrimProgress(ScriptCell*);
ScriptCell* PrimPluginServer(ScriptCell*);
ScriptCell* PrimPluginQueries(ScriptCell*);
ScriptCell* PrimPdfViewer(ScriptCell*);
ScriptCell* PrimLanguage(ScriptCell*);
ScriptCell* PrimUserName(ScriptCell*);
ScriptCell* PrimAddUser(ScriptCell*);
ScriptCell* PrimUserStatus(ScriptCell*);
ScriptCell* PrimChromosome(ScriptCell*);
ScriptCell* PrimEstimate(ScriptCell*);
ScriptCell* PrimPlaybackDay(ScriptCell*);
}  // namespace script_interface

namespace {

// Pairs a constant's spelling with its value, so PRICE(SCRIPT_CELLS_MADE_PER_UNIT) gives the text
// "SCRIPT_CELLS_MADE_PER_UNIT" and the number it stands for. As both come from one token, a
// renamed constant cannot leave an old name behind in the list, and a changed value is picked up
// by compiling again.
#define PRICE(constant) ScriptPrice{#constant, constant}
// Expands to two initialisers, the array and its length, which fill the last two places of a
// ScriptPricing. The argument must be a real array: std::size does not accept a pointer.
#define PRICED(prices) prices, std::size(prices)

// ---- How each kind of primitive is priced

constexpr ScriptPrice kCells[] = {PRICE(SCRIPT_CELLS_MADE_PER_UNIT)};
// The first text tells the work of a call, the second the memory it takes, and the list after them
// gives the constants with their values. These records only describe: the charging is done by the
// primitives and the evaluator, so a change of price there needs its text changed here too. Table
// rows keep the address of a record, which is why the records live at namespace scope.
const ScriptPricing kStep{"one evaluator step, its call", "the cells of its result", PRICED(kCells)};

// Two rates because a string costs in two ways: characters passed over are work, and the bytes of
// a new string are memory.
constexpr ScriptPrice kStrings[] = {PRICE(SCRIPT_CHARACTERS_PER_UNIT), PRICE(SCRIPT_STRING_BYTES_PER_UNIT)};
// The leading 1 means that even an empty string costs a unit. The block is charged before it is
// made, so a string the account cannot bear is stopped before its memory is taken. The equivalence
// test uses this record as well, since comparing two strings passes over their characters though
// it makes none.
const ScriptPricing kString{"1 + a unit for each SCRIPT_CHARACTERS_PER_UNIT characters passed over",
                            "a string made: its block, charged before it is made", PRICED(kStrings)};

constexpr ScriptPrice kNumberReads[] = {PRICE(SCRIPT_NUMBER_READ_WORK)};
// Reading costs by the length of the text and not by the size of the number. The row's example
// "12.5" has four characters, so it costs SCRIPT_NUMBER_READ_WORK and 2 units more.
const ScriptPricing kNumberRead{"SCRIPT_NUMBER_READ_WORK + a unit for each two characters of the string",
                                "one number cell", PRICED(kNumberReads)};

constexpr ScriptPrice kNumberWrites[] = {PRICE(SCRIPT_STRING_BYTES_PER_UNIT)};
// The squared part hardly counts for ordinary numbers and takes over for very long ones. 12.5 has
// two digits before the point, which makes 4 units and a square of only 4 out of 128. At 256
// digits the parts are equal, 512 units each (2 x 256, and 65536 / 128); at 300 digits they are
// 600 and about 703.
const ScriptPricing kNumberWrite{"two units a digit before the point + a unit for each 128 of the digits' square "
                                 "(ScriptNumberWriteWork)",
                                 "the string's block", PRICED(kNumberWrites)};

constexpr ScriptPrice kSymbols[] = {PRICE(SCRIPT_WORK_PER_NEW_SYMBOL), PRICE(SCRIPT_CHARACTERS_PER_UNIT),
                                    PRICE(SCRIPT_STRING_BYTES_PER_UNIT)};
// A new name costs more than a known one because it stays: its block belongs to the source's state
// and outlives the call that made it. Asking again for the same name finds it and costs a step.
// This lasting effect is also why the row is SHARED while the other conversions are PURE.
const ScriptPricing kSymbol{"a new name: SCRIPT_WORK_PER_NEW_SYMBOL + its characters; a known one a step",
                            "a new name's block, kept by the source's state", PRICED(kSymbols)};

// Counting distinct pairs is what gives a circular list a finite price. In the example (ضم (_ 1 2)
// (_ 3)) the operands have 2 and 1 pairs, so the work is 3 units, and the result of three elements
// takes 3 pairs.
const ScriptPricing kListWalk{"a unit for each distinct pair of its list operands (a circular list once round)",
                              "a pair for each element of its result", PRICED(kCells)};

// The price follows the steps really taken. An index of a million into a list of three costs no
// more than the three pairs of that list, and one near the front of a long list does not pay for
// the rest of it.
const ScriptPricing kIndex{"a unit for each pair stepped to the index; past the list's end, its distinct pairs",
                           "nothing", PRICED(kCells)};

constexpr ScriptPrice kFields[] = {PRICE(SCRIPT_CHARACTERS_PER_UNIT)};
// Each text copied is paid for separately, while the memory does not grow with the texts because
// the rows they fill have a fixed size.
const ScriptPricing kField{"1 + a unit for each SCRIPT_CHARACTERS_PER_UNIT characters of each text copied",
                           "the rows or the setting it fills, of fixed size", PRICED(kFields)};

constexpr ScriptPrice kUsers[] = {PRICE(SCRIPT_WORK_PER_USER_ADDED), PRICE(SCRIPT_CHARACTERS_PER_UNIT),
                                  PRICE(SCRIPT_WORK_PER_RECORD), PRICE(SCRIPT_KEPT_RECORD_BYTES_PER_UNIT)};
// A known user costs the same as a new one. Copies may differ in the users they know, so a price
// that depended on it would give the same text different accounts on different copies, and would
// tell a script what the primitive's answer of true withholds.
const ScriptPricing kUser{"SCRIPT_WORK_PER_USER_ADDED for the user and the window's listing of the users, known or "
                          "new alike, and its name's characters; the record kept (SCRIPT_WORK_PER_RECORD, its fresh "
                          "memory by its bytes)",
                          "the user record (sizeof(UserRecord)) and its link, against the text's and the source's "
                          "share", PRICED(kUsers)};

constexpr ScriptPrice kRefreshes[] = {PRICE(SCRIPT_WORK_PER_REFRESH)};
// Each request is paid for although the requests of one text are merged, so asking three times
// costs three times SCRIPT_WORK_PER_REFRESH while the views are drawn once. The model procedure
// pays for its own steps as they are taken, because their number is not known when the refresh is
// asked for.
const ScriptPricing kRefresh{"SCRIPT_WORK_PER_REFRESH for the request, merged with the text's others; the model "
                             "procedure's steps and solids as they are taken; the views drawn once after the text on "
                             "the source's share of time",
                             "what the model procedure makes", PRICED(kRefreshes)};

constexpr ScriptPrice kChanges[] = {PRICE(SCRIPT_WORK_PER_CHANGE), PRICE(SCRIPT_BYTES_PER_CHANGE)};
// The base price of anything recorded in the journal; the records for walls, openings, slabs,
// curves, vertices and deletions start from the same two constants. Its memory stays charged for
// as long as the journal or the document holds the record, so it does not end with the call.
const ScriptPricing kChange{"SCRIPT_WORK_PER_CHANGE for the recorded step (its transaction, linking and journal entry, "
                            "the prompt and views the window tells of it)",
                            "SCRIPT_BYTES_PER_CHANGE and the record while the journal or the document holds it",
                            PRICED(kChanges)};

constexpr ScriptPrice kListedChanges[] = {PRICE(SCRIPT_WORK_PER_CHANGE), PRICE(SCRIPT_BYTES_PER_CHANGE),
                                          PRICE(SCRIPT_WORK_PER_BROWSER_BRANCH), PRICE(SCRIPT_WORK_PER_BROWSER_ROW),
                                          PRICE(SCRIPT_WORK_PER_FLOOR_ROW)};
// The listing makes each new record dearer than the one before. With nine cameras in the model the
// tenth pays the change, one branch and ten rows; ten cameras made from an empty model pay 1 + 2 +
// ... + 10 = 55 rows in all. A refused floor is not free either, since its branch is listed once
// more.
const ScriptPricing kListedChange{"the change, and the browser's branch of its kind listed anew: "
                                  "SCRIPT_WORK_PER_BROWSER_BRANCH and, for each of the kind's records (the one it makes "
                                  "included), SCRIPT_WORK_PER_BROWSER_ROW a camera or an elevation, "
                                  "SCRIPT_WORK_PER_FLOOR_ROW a floor; a floor's refusal lists its branch again",
                                  "SCRIPT_BYTES_PER_CHANGE and the record while the journal or the document holds it",
                                  PRICED(kListedChanges)};

constexpr ScriptPrice kJournalSteps[] = {PRICE(SCRIPT_WORK_PER_JOURNAL_LOOK), PRICE(SCRIPT_WORK_PER_CHANGE),
                                         PRICE(SCRIPT_BYTES_PER_CHANGE),          PRICE(SCRIPT_WORK_PER_BROWSER_BRANCH),
                                         PRICE(SCRIPT_WORK_PER_BROWSER_ROW),      PRICE(SCRIPT_WORK_PER_FLOOR_ROW),
                                         PRICE(SCRIPT_WORK_PER_WALKED_POINT)};
// An undo or a redo does the recorded work again, so it is priced by the kind of step it takes and
// not at a flat rate. The points a step made are left out because they exist already. With nothing
// to undo or redo only the look at the journal is paid for, which keeps a loop of empty calls from
// being free.
const ScriptPricing kJournalStep{"the step it takes, as its recording was besides the points it made (the change, the "
                                 "browser's branch it lists anew, the path a vertex's step walks); "
                                 "SCRIPT_WORK_PER_JOURNAL_LOOK when there is none",
                                 "SCRIPT_BYTES_PER_CHANGE for a step taken", PRICED(kJournalSteps)};

constexpr ScriptPrice kDeletions[] = {PRICE(SCRIPT_WORK_PER_CHANGE), PRICE(SCRIPT_BYTES_PER_CHANGE),
                                      PRICE(DELETION_LINKS_PASSED_PER_UNIT)};
// The work grows with the size of the model and not only with the records named, because the
// model's lists are passed through to learn which of those records are linked. Deleting frees
// nothing at once: the journal still holds the records so that the step can be undone.
const ScriptPricing kDeletion{"SCRIPT_WORK_PER_CHANGE for the recorded step; DELETION_LINKS_PASSED_PER_UNIT for each node of "
                              "the model's lists passed to tell which named records are linked",
                              "SCRIPT_BYTES_PER_CHANGE and the records while the journal holds them",
                              PRICED(kDeletions)};

// Longer than the text beside it, because the joint with neighbouring walls brings in the cuts,
// the booleans and the mitred faces, each at its own rate.
constexpr ScriptPrice kWalls[] = {PRICE(SCRIPT_WORK_PER_CHANGE),      PRICE(SCRIPT_BYTES_PER_CHANGE),
                                  PRICE(MAQUETTE_WALL_WORK),          PRICE(MAQUETTE_WALL_ITEM_WORK),
                                  PRICE(MAQUETTE_UNIT_WORK),          PRICE(MAQUETTE_UNIT_KEY_BYTES_PER_UNIT),
                                  PRICE(ATTACH_INDEXED_WORK),         PRICE(MAQUETTE_FILL_CUT_WORK),
                                  PRICE(BOOLEAN_CONTEXT_WORK),        PRICE(EXACT_FACE_WORK),
                                  PRICE(MITRED_POINT_WORK),           PRICE(MITRED_MADE_FACE_WORK),
                                  PRICE(SCRIPT_WORK_PER_SOLID_ITEM),  PRICE(SCRIPT_FRESH_BYTES_PER_UNIT),
                                  PRICE(MAQUETTE_JOINT_MEMBERS_PASSED_PER_UNIT)};
// The post uses this record too. The change itself is the smaller and fixed part; the rest depends
// on what the element meets, so two identical calls can cost differently when one of them joins
// existing walls.
const ScriptPricing kWall{"the change, then its maquette's build: the box (MAQUETTE_WALL_WORK + "
                          "MAQUETTE_WALL_ITEM_WORK an item), its joint (ATTACH_INDEXED_WORK, its members passed, "
                          "the fill's cuts and booleans), the element's key (MAQUETTE_UNIT_WORK)",
                          "the change's bytes and the solids built for it, counted against the text's and the "
                          "source's share",
                          PRICED(kWalls)};

constexpr ScriptPrice kOpenings[] = {PRICE(SCRIPT_WORK_PER_CHANGE), PRICE(SCRIPT_BYTES_PER_CHANGE),
                                     PRICE(MAQUETTE_OPENING_WORK),  PRICE(MAQUETTE_FILL_CUT_WORK),
                                     PRICE(BOOLEAN_CONTEXT_WORK),   PRICE(BOOLEAN_CUT_WORK),
                                     PRICE(BOOLEAN_SPLIT_FACE_WORK), PRICE(EXACT_FACE_WORK)};
// Two bodies may have to be cut for one opening, the wall and the fill of its joint, and each cut
// is paid at the boolean's rates on top of the change.
const ScriptPricing kOpening{"the change, then its maquette: MAQUETTE_OPENING_WORK and its items, the wall's and the "
                             "fill's cuts at the boolean's prices",
                             "the change's bytes and its solids", PRICED(kOpenings)};

constexpr ScriptPrice kSlabs[] = {PRICE(SCRIPT_WORK_PER_CHANGE),     PRICE(SCRIPT_BYTES_PER_CHANGE),
                                  PRICE(SCRIPT_WORK_PER_CHANGE_POINT), PRICE(SCRIPT_WORK_PER_VISITED_ITEM),
                                  PRICE(PLANAR_POINT_WORK),          PRICE(PLANAR_CROSSING_WORK),
                                  PRICE(PLANAR_PIECE_WORK),          PRICE(PLANAR_FACE_CLASSIFY_WORK),
                                  PRICE(PLANAR_FRESH_BYTES_PER_UNIT), PRICE(SLAB_CAPS_SIDE_WORK),
                                  PRICE(SLAB_CAPS_SORT_WORK),        PRICE(GRID_LOOKS_PER_UNIT),
                                  PRICE(SOLID_EXTRUDE_ITEM_WORK)};
// Every pair of edges is checked, so the price grows with the square of the contour. The example's
// four corners make 4 x 3 / 2 = 6 pairs, while a contour of 100 points makes 4950. Each contour
// counts its own pairs, and the union of the contours is priced apart from them.
const ScriptPricing kSlab{"each contour's points visited and its n(n-1)/2 pairs of edges checked; the change and "
                          "SCRIPT_WORK_PER_CHANGE_POINT a point; its maquette: the planar union of its contours and "
                          "the caps' triangulation at the PLANAR_ prices, the extrusion's items",
                          "the change's bytes, its points, its solids and the triangulation's fresh blocks",
                          PRICED(kSlabs)};

constexpr ScriptPrice kCurves[] = {PRICE(SCRIPT_WORK_PER_CHANGE), PRICE(SCRIPT_BYTES_PER_CHANGE),
                                   PRICE(SCRIPT_WORK_PER_CHANGE_POINT)};
// Points are charged twice over, once as work and once as memory, since each becomes a node with
// links that lives as long as the change. No maquette is priced here, unlike the slab's record.
const ScriptPricing kCurve{"the change, and SCRIPT_WORK_PER_CHANGE_POINT for each point of its path",
                           "the change's bytes and each point's node and links (ScriptPathPointBytes)",
                           PRICED(kCurves)};

constexpr ScriptPrice kVertices[] = {PRICE(SCRIPT_WORK_PER_CHANGE), PRICE(SCRIPT_BYTES_PER_CHANGE),
                                     PRICE(SCRIPT_WORK_PER_WALKED_POINT)};
// Counted by the points that come before the vertex, so a handle near the start of a path is
// cheaper than one near its end. With five points before it the walk costs 2 x 5 = 10 times the
// unit price, and if the path is a slab's outline of eight points the orientation adds 8, making
// 18.
const ScriptPricing kVertex{"the change, and SCRIPT_WORK_PER_WALKED_POINT twice for each point of its path before the "
                            "vertex's place (walked to it, and again to find the node), and once for each point of a "
                            "slab's outline (its orientation summed)",
                            "the change's bytes", PRICED(kVertices)};

constexpr ScriptPrice kSolids[] = {PRICE(SCRIPT_WORK_PER_SOLID_ITEM), PRICE(SCRIPT_FRESH_BYTES_PER_UNIT)};
// The counts are checked against the builders' limits before the price is worked out, so an
// enormous count is refused with its note and makes nothing. What passes is then charged by
// vertices, faces and fresh memory, and the solid also weighs on the share of the text and of its
// source.
const ScriptPricing kSolid{"1 + SCRIPT_WORK_PER_SOLID_ITEM for each vertex and face made, and its fresh memory "
                           "(ScriptSolidWork), its counts bounded first (ScriptCountsFit)",
                           "the solid's vertices, faces and links (ScriptSolidBytes), against the text's and the "
                           "source's share",
                           PRICED(kSolids)};

constexpr ScriptPrice kContourSolids[] = {PRICE(SCRIPT_WORK_PER_VISITED_ITEM), PRICE(SCRIPT_WORK_PER_SOLID_ITEM),
                                          PRICE(SCRIPT_FRESH_BYTES_PER_UNIT),  PRICE(SOLID_EXTRUDE_ITEM_WORK),
                                          PRICE(PATH_SAMPLE_WORK),             PRICE(PATH_MADE_WORK),
                                          PRICE(SOLID_FACE_PASS_WORK),         PRICE(SOLID_LOFT_WORK)};
// The price of extrusions, revolutions, lofts and terrains, which read a contour before they
// build. Pairs are counted within each contour: the loft example has two contours of three points,
// so 3 + 3 = 6 pairs and not the 15 that six points in one contour would give. Reading and
// checking are paid for besides the building, so a contour with many points costs a good deal
// however simple its solid is.
const ScriptPricing kContourSolid{"each point read (SCRIPT_WORK_PER_VISITED_ITEM), each contour's n(n-1)/2 pairs of "
                                  "edges checked, the smoothing's samples (PATH_SAMPLE_WORK) and the paths it makes "
                                  "(PATH_MADE_WORK), then the solid as built, its vertices and faces as an "
                                  "extrusion's (SOLID_EXTRUDE_ITEM_WORK) and its faces walked again "
                                  "(SOLID_FACE_PASS_WORK); a loft SOLID_LOFT_WORK besides",
                                  "the solid made", PRICED(kContourSolids)};

constexpr ScriptPrice kStoodSolids[] = {PRICE(SCRIPT_WORK_PER_SOLID_ITEM), PRICE(SCRIPT_FRESH_BYTES_PER_UNIT),
                                        PRICE(SOLID_FACE_PASS_WORK)};
// Used by the vault alone. It differs from kSolid in one charge: the solid is built first and then
// stood up in place, which makes its faces anew, so each face is paid for a second time.
const ScriptPricing kStoodSolid{"the solid as ScriptSolidWork prices it, and SOLID_FACE_PASS_WORK for each face made "
                                "anew as it is stood up in place, its counts bounded first (ScriptCountsFit)",
                                "the solid's vertices, faces and links (ScriptSolidBytes), against the text's and the "
                                "source's share",
                                PRICED(kStoodSolids)};

constexpr ScriptPrice kShellSolids[] = {PRICE(SCRIPT_WORK_PER_SOLID_ITEM), PRICE(SCRIPT_FRESH_BYTES_PER_UNIT),
                                        PRICE(PATH_SAMPLE_WORK), PRICE(PATH_MADE_WORK), PRICE(SOLID_FACE_PASS_WORK)};
// Used by the shell alone. Its surfaces are read from three grids of paths that are sampled first,
// so the samples and paths are charged although the solid itself is all that remains.
const ScriptPricing kShellSolid{"PATH_SAMPLE_WORK for each sample and PATH_MADE_WORK for each path of the three "
                                "grids its surfaces are read from, SOLID_FACE_PASS_WORK a face walked again, then "
                                "the solid as ScriptSolidWork prices it, its counts bounded first (ScriptCountsFit)",
                                "the solid's vertices, faces and links (ScriptSolidBytes), against the text's and the "
                                "source's share",
                                PRICED(kShellSolids)};

constexpr ScriptPrice kQuadrics[] = {PRICE(SCRIPT_WORK_PER_RECORD), PRICE(SCRIPT_KEPT_RECORD_BYTES_PER_UNIT)};
// What this makes is a node in the document's list of trees and not a solid, hence a fixed price
// for a kept record instead of one by vertices and faces. For the same reason its row has no note
// about the numbering of solids.
const ScriptPricing kQuadric{"one step; the node as a record kept (SCRIPT_WORK_PER_RECORD, and its fresh memory "
                             "by its bytes, SCRIPT_KEPT_RECORD_BYTES_PER_UNIT)",
                             "the node and its link in the document's list of trees, against the text's and the "
                             "source's share", PRICED(kQuadrics)};

constexpr ScriptPrice kVisits[] = {PRICE(SCRIPT_WORK_PER_VISITED_ITEM)};
// A solid named twice is moved twice and so paid for twice: one with 8 vertices and 6 faces counts
// 14 items each time, 28 in all. The positions kept while it runs are temporary memory, which is
// why the transform has a memory cost though it makes no solid.
const ScriptPricing kTransform{"the target list's pairs; SCRIPT_WORK_PER_VISITED_ITEM for each vertex and face of each "
                               "solid named, as often as named, and for each point",
                               "a new point's cells; a solid's positions kept while it runs", PRICED(kVisits)};
// Setting a number, a texture or a colour does not touch the vertices, so the price depends on how
// many solids are named and not on how large they are.
const ScriptPricing kAttribute{"the target list's pairs (and a name's characters)", "nothing", PRICED(kVisits)};
// Measuring walks the whole solid, so asking for an area costs in proportion to its vertices and
// faces even though the answer is a single number. Breaking a solid up is priced in the same way.
const ScriptPricing kMeasure{"the target list's pairs; SCRIPT_WORK_PER_VISITED_ITEM for each vertex and face of each "
                             "solid named",
                             "a number, or a point's cells a solid", PRICED(kVisits)};
// For primitives that only read a list of points. They touch no solid, so their work depends on
// the operands alone.
const ScriptPricing kPointList{"SCRIPT_WORK_PER_VISITED_ITEM for each point read", "the cells of its result",
                               PRICED(kVisits)};

constexpr ScriptPrice kCopies[] = {PRICE(SCRIPT_WORK_PER_VISITED_ITEM), PRICE(SCRIPT_WORK_PER_SOLID_ITEM),
                                   PRICE(SCRIPT_FRESH_BYTES_PER_UNIT)};
// The original is visited once whatever the number of copies, and then each copy costs as much as
// building it would. Ten copies of one solid are one visit and ten builds. SolidCopiesFit looks at
// the total beforehand, so a call that asks for too much is refused as a whole instead of stopping
// halfway through an array.
const ScriptPricing kCopy{"each solid named visited once, each copy charged as a solid built; the copies bounded first "
                          "(SolidCopiesFit)",
                          "every copy, against the text's and the source's share", PRICED(kCopies)};

constexpr ScriptPrice kBooleans[] = {PRICE(SCRIPT_WORK_PER_VISITED_ITEM), PRICE(BOOLEAN_CONTEXT_WORK),
                                     PRICE(BOOLEAN_NEARBY_WORK),          PRICE(BOOLEAN_REGISTER_WORK),
                                     PRICE(BOOLEAN_CUT_WORK),             PRICE(BOOLEAN_SPLIT_FACE_WORK),
                                     PRICE(BOOLEAN_SPLIT_POINT_WORK),     PRICE(BOOLEAN_RAY_WORK),
                                     PRICE(BOOLEAN_PIECE_EDGES_WORK),     PRICE(VERTEX_ADD_UNITS),
                                     PRICE(SCRIPT_WORK_PER_SOLID_ITEM),   PRICE(SCRIPT_FRESH_BYTES_PER_UNIT)};
// The work of a boolean depends on how the two solids meet and cannot be known beforehand, so it
// is charged while it is done. The finished result is then priced as any solid built, on top of
// the work spent on finding it.
const ScriptPricing kBoolean{"both operands of each step visited, the boolean's own work at the BOOLEAN_ prices as it "
                             "goes, the result as a solid built",
                             "the result solid", PRICED(kBooleans)};

constexpr ScriptPrice kSmooths[] = {PRICE(SCRIPT_WORK_PER_VISITED_ITEM), PRICE(PATH_SAMPLE_WORK)};
// A few points with a high count of samples can make a very long line. The samples are therefore
// bounded before they are made, and the points read and the samples made are charged apart.
const ScriptPricing kSmooth{"each point read, PATH_SAMPLE_WORK a sample made, the samples bounded first",
                            "the cells of its points", PRICED(kSmooths)};

// The work is a single step whatever the count is, and the size of the answer is paid for through
// its cells. The check of the count comes first so that an oversized request never starts to fill
// a list.
const ScriptPricing kCounted{"one step; its count bounded first (ScriptCountsFit)", "the cells of its points",
                             PRICED(kCells)};

constexpr ScriptPrice kOffsetGrids[] = {PRICE(SCRIPT_CELLS_MADE_PER_UNIT), PRICE(PATH_SAMPLE_WORK),
                                        PRICE(PATH_MADE_WORK)};
// Unlike kCounted this also pays for things the caller never sees: a grid is made, the strips are
// read from it and the grid is dropped. Charging by the cells of the result alone would leave that
// out.
const ScriptPricing kOffsetGrid{"one step; its count bounded first (ScriptCountsFit); PATH_SAMPLE_WORK for each sample "
                                "of the grid its strips are read from, made and dropped, and of the strips, "
                                "PATH_MADE_WORK for each path of both",
                                "the cells of its points", PRICED(kOffsetGrids)};

// The effect of a menu command has no bound that could be priced here. Both rows with this record
// are therefore USER, so the class and not the account limits who may run them.
const ScriptPricing kUserCommand{"one step; what the command then does is the user's own work",
                                 "what the command makes", PRICED(kCells)};

#undef PRICED
#undef PRICE

// The flag goes to ScriptMakePrimitive with the function and is a promise about it. Give a new
// primitive B only after reading its function and finding that it neither stores its operand list
// nor hands it back.
constexpr bool B = true;   // borrows its operands
// The choice when in doubt. PrimList is K because the operands are its answer, and the primitives
// that change a pair are K because they put an operand into a list that goes on living.
constexpr bool K = false;  // keeps or returns them

using namespace script_core;
using namespace script_model;
using namespace script_solids;
using namespace script_interface;
namespace ops = script_solid_operations;

// Depends on no state that could differ between copies in a way the script can see. A row may
// still carry a note: the progress primitive is PURE because the gauge it moves is not read back.
constexpr ScriptPrimitiveClass PURE = SCRIPT_CLASS_PURE;
// Acts on what the copies have in common, so a peer's text may call it and each copy must come out
// alike. The note in the last column tells how a possible difference is kept out, such as defaults
// taken from the kind and not from this copy's template.
constexpr ScriptPrimitiveClass SHARED = SCRIPT_CLASS_SHARED;
// Returns or sets something of which each copy might have its own value. The rows of this class
// all carry a note naming the source that is used instead, for instance the source's own generator
// for random numbers. A new row of this class should say the same.
constexpr ScriptPrimitiveClass VALUE = SCRIPT_CLASS_SHARED_VALUE;
// Touches this copy only, such as its selection. ScriptPrimitiveRefused hands these to
// ScriptRefuseFromPeer before they run.
constexpr ScriptPrimitiveClass LOCAL = SCRIPT_CLASS_COPY_LOCAL;
// Reaches the user's own program: menu commands, snapping, the viewers, the user's name. These go
// through ScriptRefuseRestricted, the other of the two refusals.
constexpr ScriptPrimitiveClass USER = SCRIPT_CLASS_USER_ONLY;

// The solids a peer's text numbers are those every copy has: those of texts every copy
// applies, never the user's own texts' (ScriptSolidAppend, SeesOnlyShared).
constexpr const char* kSharedSolids = "numbers only the solids every copy has";

// The columns are the script name, the function, the borrowing flag, the class, the pricing, an
// example call and a note on sharing or null. Some examples first make a wall or a curve so that
// the call has something to act on. The variable's row alone gives a second example, since with
// one operand it reads and with two it sets; the other rows leave that last member to its default.
// Rows may be moved freely, because a cell gets its place when it is registered. The class is what
// guards a primitive, so choose it by what the function touches.
const ScriptPrimitiveEntry kTable[] = {
    // ---- Type tests and conversions
    {L"منعدم؟", PrimIsNull, B, PURE, &kStep, "(منعدم؟ (_))", nullptr},
    {L"منطقي؟", PrimIsBoolean, B, PURE, &kStep, "(منطقي؟ 1)", nullptr},
    {L"رمز؟", PrimIsSymbol, B, PURE, &kStep, "(رمز؟ 1)", nullptr},
    {L"عدد؟", PrimIsNumber, B, PURE, &kStep, "(عدد؟ 1)", nullptr},
    {L"حرف؟", PrimIsCharacter, B, PURE, &kStep, "(حرف؟ 1)", nullptr},
    {L"نص؟", PrimIsString, B, PURE, &kStep, "(نص؟ \"a\")", nullptr},
    {L"ثنائي؟", PrimIsPair, B, PURE, &kStep, "(ثنائي؟ (_ 1))", nullptr},
    {L"دالة؟", PrimIsProcedure, B, PURE, &kStep, "(دالة؟ +)", nullptr},
    {L"حرف->عدد", PrimCharToNumber, B, PURE, &kStep, "(حرف->عدد (عدد->حرف 65))", nullptr},
    {L"عدد->حرف", PrimNumberToChar, B, PURE, &kStep, "(عدد->حرف 65)", nullptr},
    {L"جملة->عدد", PrimStringToNumber, B, PURE, &kNumberRead, "(جملة->عدد \"12.5\")", nullptr},
    {L"عدد->جملة", PrimNumberToString, B, PURE, &kNumberWrite, "(عدد->جملة 12.5)", nullptr},
    {L"رمز->جملة", PrimSymbolToString, B, PURE, &kString, "(رمز->جملة (جملة->رمز \"a\"))", nullptr},
    {L"جملة->رمز", PrimStringToSymbol, B, SHARED, &kSymbol, "(جملة->رمز \"a\")",
     "interns the name in the source's own state"},
    // ---- Arithmetic and comparison
    {L"+", PrimAdd, B, PURE, &kStep, "(+ 1 2)", nullptr},
    {L"*", PrimMultiply, B, PURE, &kStep, "(* 2 3)", nullptr},
    {L"-", PrimSubtract, B, PURE, &kStep, "(- 5 2)", nullptr},
    {L"/", PrimDivide, B, PURE, &kStep, "(/ 6 4)", nullptr},
    {L"%", PrimRemainder, B, PURE, &kStep, "(% 7 3)", nullptr},
    {L"=", PrimEqual, B, PURE, &kStep, "(= 1 1)", nullptr},
    {L"<", PrimLess, B, PURE, &kStep, "(< 1 2)", nullptr},
    {L">", PrimGreater, B, PURE, &kStep, "(> 2 1)", nullptr},
    {L"<=", PrimLessEqual, B, PURE, &kStep, "(<= 1 2)", nullptr},
    {L">=", PrimGreaterEqual, B, PURE, &kStep, "(>= 2 1)", nullptr},
    // ---- Lists
    {L"_", PrimList, K, PURE, &kStep, "(_ 1 2)", nullptr},
    {L"ثنائي", PrimCons, B, PURE, &kStep, "(ثنائي 1 2)", nullptr},
    {L"ضم", PrimAppend, B, PURE, &kListWalk, "(ضم (_ 1 2) (_ 3))", nullptr},
    {L"قبل", PrimFirst, B, PURE, &kStep, "(قبل (_ 1 2))", nullptr},
    {L"فضل", PrimRest, B, PURE, &kStep, "(فضل (_ 1 2))", nullptr},
    {L"غير-قبل!", PrimSetFirst, K, PURE, &kStep, "(غير-قبل! (_ 1 2) 3)", nullptr},
    {L"غير-فضل!", PrimSetRest, K, PURE, &kStep, "(غير-فضل! (_ 1 2) (_ 3))", nullptr},
    {L"عكس", PrimReverse, B, PURE, &kListWalk, "(عكس (_ 1 2 3))", nullptr},
    {L"زيح", script_core::PrimRotate, K, PURE, &kListWalk, "(زيح 1 (_ 1 2 3))", nullptr},
    {L"رتبة", PrimElementAt, B, PURE, &kIndex, "(رتبة (_ 1 2 3) 1)", nullptr},
    {L"عدل؟", PrimEquivalent, B, PURE, &kString, "(عدل؟ \"ab\" \"ab\")", nullptr},
    {L"تطبيق", ScriptPrimitiveApply, K, PURE, &kStep, "(تطبيق + (_ 1 2))", nullptr},
    // ---- Numbers
    {L"عشوائي", PrimRandom, K, VALUE, &kStep, "(عشوائي)",
     "draws from the source's own generator, not this copy's"},
    {L"صحيح", script_core::PrimFloor, B, PURE, &kStep, "(صحيح 2.5)", nullptr},
    {L"جيب", PrimSin, B, PURE, &kStep, "(جيب 30)", nullptr},
    {L"جتا", PrimCos, B, PURE, &kStep, "(جتا 60)", nullptr},
    {L"ظل", PrimTan, B, PURE, &kStep, "(ظل 45)", nullptr},
    {L"قجي", PrimAsin, B, PURE, &kStep, "(قجي 0.5)", nullptr},
    {L"قجت", PrimAcos, B, PURE, &kStep, "(قجت 0.5)", nullptr},
    {L"قظل", PrimAtan, B, PURE, &kStep, "(قظل 1 1)", nullptr},
    {L"جتر", PrimSqrt, B, PURE, &kStep, "(جتر 2)", nullptr},
    // ---- The document's settings, commands and journal
    {L"بدول", PrimVariable, K, VALUE, &kStep, "(بدول 1)",
     "the project's variables, which only the session's texts change while it is shared: a peer's text reads and "
     "sets them, a link's or an imported file's setting is refused, the user's own changes nothing while connected; "
     "the page follows once the loop comes round (PrimVariable)",
     "(بدول 1 2)"},
    {L"أمر", PrimCommand, K, USER, &kUserCommand, "(أمر 0)", nullptr},
    {L"تجديد", PrimRefresh, K, SHARED, &kRefresh, "(تجديد 1)",
     "a peer's model procedure runs at the end of its text, on its account (the runner)"},
    {L"وثب", PrimSnap, K, USER, &kStep, "(وثب 1 1 1)", nullptr},
    {L"شبكة", PrimGrid, K, USER, &kStep, "(شبكة 1 1 1)", nullptr},
    {L"شمول", PrimExhaustive, K, USER, &kUserCommand, "(شمول)", nullptr},
    {L"إعادة", PrimRedo, K, SHARED, &kJournalStep, "(إعادة)",
     "a link's or a file's redo of a step its text did not undo is refused (ScriptRefuseJournalStep)"},
    {L"إلغاء", PrimUndo, K, SHARED, &kJournalStep, "(إلغاء)",
     "a link's or a file's undo of a step its text did not make is refused (ScriptRefuseJournalStep)"},
    {L"آن", PrimDate, K, VALUE, &kStep, "(آن)",
     "reads the site's date, the project's; 1 January 2000 without a document (SCRIPT_SHARED_DATE)"},
    {L"مجسم", PrimPlaceholder, K, PURE, &kStep, "(مجسم)", nullptr},
    {L"model", PrimPlaceholder, K, PURE, &kStep, "(model)", nullptr},
    {L"maquette", PrimPlaceholder, K, PURE, &kStep, "(maquette)", nullptr},
    {L"maqueta", PrimPlaceholder, K, PURE, &kStep, "(maqueta)", nullptr},
    {L"ملاءمة", PrimPlaceholder, K, PURE, &kStep, "(ملاءمة)", nullptr},
    // ---- Elements of the model, each a change through the journal
    {L"جدار", PrimWall, K, SHARED, &kWall, "(جدار 0 0 1 0 3 0 0 4 0)",
     "a peer's element takes the kind's defaults, not this copy's template"},
    {L"عمود", PrimPost, K, SHARED, &kWall, "(عمود 0 0 0 3 1 1)", "as the wall"},
    {L"مصورة", PrimCamera, K, SHARED, &kListedChange, "(مصورة 0 10 10 2 0 0 0)", "as the wall"},
    {L"واجهة", PrimElevation, K, SHARED, &kListedChange, "(واجهة 0 0 -5 5 -5)", "as the wall"},
    {L"طابق", script_model::PrimFloor, K, SHARED, &kListedChange, "(طابق 0 3 1 1)", "as the wall"},
    {L"إنارة", PrimLamp, K, SHARED, &kChange, "(إنارة 0 1 1 2)", "as the wall"},
    {L"فتحة", PrimOpening, K, SHARED, &kOpening, "(جدار 0 0 1 0 3 0 0 4 0) (فتحة 0 0 0 7 1 2 0 2 1)",
     "as the wall"},
    {L"منحنى", PrimCurve, K, SHARED, &kCurve, "(منحنى 0 0 1 1 0 0 1 0 1 1)", "as the wall"},
    {L"رمز", PrimSymbol, K, SHARED, &kChange, "(رمز 0 0 1 0 1 1)", "as the wall"},
    {L"بلاطة", PrimSlab, K, SHARED, &kSlab, "(بلاطة 0 0 0 0 0 (_ 0 0 4 0 4 4 0 4))", "as the wall"},
    {L"بعد", PrimDimension, K, SHARED, &kChange, "(بعد 0 0 0.5 0 0 4 0)", "as the wall"},
    {L"هندسي", PrimGeometral, K, SHARED, &kListedChange, "(هندسي 0 4 2 2)", nullptr},
    {L"حذف", PrimDelete, K, SHARED, &kDeletion, "(جدار 0 0 1 0 3 0 0 4 0) (حذف 7)",
     "this copy's current task, floor, elevation or camera deleted is first moved aside alike on every copy"},
    {L"مقبض", PrimVertex, K, SHARED, &kVertex, "(منحنى 0 0 1 1 0 0 1 0 1 1) (مقبض 7 0 2 2)", nullptr},
    {L"حذف_مقبض", PrimDeleteVertex, K, SHARED, &kVertex, "(منحنى 0 0 1 1 0 0 1 0 1 1) (حذف_مقبض 7 0)", nullptr},
    // ---- Script solids
    {L"مكعب", PrimCube, K, SHARED, &kSolid, "(مكعب 1)", kSharedSolids},
    {L"متوج", PrimBox, K, SHARED, &kSolid, "(متوج 1 1 1)", kSharedSolids},
    {L"مخروط", PrimCone, K, SHARED, &kSolid, "(مخروط 1 0.5 8)", kSharedSolids},
    {L"حنيرة", PrimPointedArch, K, SHARED, &kSolid, "(حنيرة 1 0.1 8)", kSharedSolids},
    {L"أسطوانة", PrimCylinder, K, SHARED, &kSolid, "(أسطوانة 1 0.1 8)", kSharedSolids},
    {L"ثماني", PrimOctahedron, K, SHARED, &kSolid, "(ثماني 1)", kSharedSolids},
    {L"منشور", PrimPrism, K, SHARED, &kSolid, "(منشور 1 1 1)", kSharedSolids},
    {L"كرة", PrimSphere, K, SHARED, &kSolid, "(كرة 1 8)", kSharedSolids},
    {L"هرم", PrimTetrahedron, K, SHARED, &kSolid, "(هرم 1)", kSharedSolids},
    {L"طارة", PrimTorus, K, SHARED, &kSolid, "(طارة 1 8 0.5 8)", kSharedSolids},
    {L"أنبوب", PrimTube, K, SHARED, &kSolid, "(أنبوب 1 0.5 0.1 8)", kSharedSolids},
    {L"قبو", PrimVault, K, SHARED, &kStoodSolid, "(قبو 1 0.1 1.5 8)", kSharedSolids},
    {L"قبة", PrimDome, K, SHARED, &kSolid, "(قبة 1 0.1 8)", kSharedSolids},
    {L"سهم", PrimArrow, K, SHARED, &kSolid, "(سهم 1 0.1 1 45)", kSharedSolids},
    {L"باثق", PrimExtrusion, K, SHARED, &kContourSolid, "(باثق 0.1 1 (_ 0 0 1 0 1 1 0 1))", kSharedSolids},
    {L"ملتف", PrimRevolution, K, SHARED, &kContourSolid, "(ملتف 8 1 (_ 1 0 1 1 0.5 2))", kSharedSolids},
    {L"متسق", PrimLoft, K, SHARED, &kContourSolid,
     "(متسق 1 1 (_ (_ 0 0 0) (_ 1 0 0) (_ 1 1 0)) (_ (_ 0 0 1) (_ 1 0 1) (_ 1 1 1)))", kSharedSolids},
    {L"صدفة", PrimShell, K, SHARED, &kShellSolid, "(صدفة)", kSharedSolids},
    {L"تضاريس", PrimTerrain, K, SHARED, &kContourSolid, "(تضاريس 4 4 0.01 (_ (_ 0 0 0) (_ 1 0 1) (_ 0 1 0)))",
     kSharedSolids},
    {L"تربيعي", PrimQuadric, K, SHARED, &kQuadric, "(تربيعي)", nullptr},
    // ---- Operations on solids and points
    {L"إزاحة", ops::PrimTranslate, K, SHARED, &kTransform, "(إزاحة 1 0 0 (مكعب 1))", kSharedSolids},
    {L"دوران", ops::PrimRotate, K, SHARED, &kTransform, "(دوران 0 0 30 (مكعب 1))", kSharedSolids},
    {L"تحاك", ops::PrimScale, K, SHARED, &kTransform, "(تحاك 2 2 2 (مكعب 1))", kSharedSolids},
    {L"نسخ", ops::PrimCopy, K, SHARED, &kCopy, "(نسخ (مكعب 1))", kSharedSolids},
    {L"صفيف", ops::PrimLinearArray, K, SHARED, &kCopy, "(صفيف 2 1 2 (مكعب 1))", kSharedSolids},
    {L"شعاعي", ops::PrimRadialArray, K, SHARED, &kCopy, "(شعاعي 2 3 90 2 (مكعب 1))", kSharedSolids},
    {L"تناظر", ops::PrimMirror, K, SHARED, &kCopy, "(تناظر 1 0 0 0 (مكعب 1))", kSharedSolids},
    {L"تقاطع", ops::PrimIntersect, K, SHARED, &kBoolean, "(تقاطع (مكعب 2) (إزاحة 1 0 0 (مكعب 2)))", kSharedSolids},
    {L"طرح", ops::PrimSubtract, K, SHARED, &kBoolean, "(طرح (مكعب 2) (إزاحة 1 0 0 (مكعب 2)))", kSharedSolids},
    {L"دمج", ops::PrimUnite, K, SHARED, &kBoolean, "(دمج (مكعب 2) (إزاحة 1 0 0 (مكعب 2)))", kSharedSolids},
    {L"تعيين", ops::PrimDesignate, K, SHARED, &kAttribute, "(تعيين 1 \"a\" (مكعب 1))", kSharedSolids},
    {L"مادة", ops::PrimTexture, K, SHARED, &kAttribute, "(مادة 1 (مكعب 1))", kSharedSolids},
    {L"صبغ", ops::PrimColour, K, SHARED, &kAttribute, "(صبغ 3 50 (مكعب 1))", kSharedSolids},
    {L"تحطيم", ops::PrimSmash, K, SHARED, &kMeasure, "(تحطيم (مكعب 1))", kSharedSolids},
    {L"مساحة", ops::PrimArea, K, SHARED, &kMeasure, "(مساحة (مكعب 1))", kSharedSolids},
    {L"حجم", ops::PrimVolume, K, SHARED, &kMeasure, "(حجم (مكعب 1))", kSharedSolids},
    {L"مركز", ops::PrimCentres, K, SHARED, &kMeasure, "(مركز (مكعب 1))", kSharedSolids},
    {L"مسافة", ops::PrimPolylineLength, K, PURE, &kPointList, "(مسافة (_ (_ 0 0 0) (_ 1 0 0)))", nullptr},
    {L"خط", ops::PrimSmoothLine, K, PURE, &kSmooth, "(خط (_ (_ 0 0 0) (_ 1 0 0) (_ 1 1 0)) 2)", nullptr},
    {L"إهليلج", ops::PrimEllipse, K, PURE, &kCounted, "(إهليلج 1 1 10 3)", nullptr},
    {L"مسار", ops::PrimTrajectory, K, VALUE, &kCounted, "(مسار 5 0.1 45 10 1)",
     "a new document's trajectory settings (5 kg, 0.1 m, 45 degrees, 10 m/s, 1 s), time step (0.01 s), heading "
     "(0), altitude (0: 9.80665 N/kg) and origin (0, 0, 0): this copy's are saved in no project"},
    {L"لفيف", ops::PrimCurveGrid, K, PURE, &kCounted, "(لفيف)", nullptr},
    {L"إنكماش", ops::PrimOffsetGrid, K, PURE, &kOffsetGrid, "(إنكماش)", nullptr},
    // ---- Around the model: selection, inspector, browser, settings, users, optimiser
    {L"انتقاء", PrimSelectWhere, K, LOCAL, &kField, "(انتقاء \"a\" \"b\" \"c\" \"d\" \"e\")", nullptr},
    {L"اختيار", PrimSelectByTag, K, LOCAL, &kField, "(اختيار \"a\")", nullptr},
    {L"ترك", PrimClearSelection, K, LOCAL, &kStep, "(ترك)", nullptr},
    {L"مفتاح", PrimLegend, K, LOCAL, &kField, "(مفتاح 1 \"a\")", nullptr},
    {L"خادوم", PrimPluginServer, K, USER, &kField, "(خادوم \"127.0.0.1\")", nullptr},
    {L"متصفح", PrimPluginQueries, K, USER, &kStep, "(متصفح 0)", nullptr},
    {L"منظار", PrimPdfViewer, K, USER, &kField, "(منظار \"\")", nullptr},
    {L"تسجيل", PrimWebForm, K, LOCAL, &kField, "(تسجيل \"a\" \"b\")", nullptr},
    {L"موضوع", PrimBrowserTopic, K, USER, &kField, "(موضوع \"a\" \"b\")", nullptr},
    {L"تقدم", PrimProgress, K, PURE, &kStep, "(تقدم 50)", "shows its operand on this copy's gauge"},
    {L"لغة", PrimLanguage, K, PURE, &kStep, "(لغة)", nullptr},
    {L"إسم_مستخدم", PrimUserName, K, USER, &kField, "(إسم_مستخدم \"user\")", nullptr},
    {L"ربط_مستخدم", PrimAddUser, K, VALUE, &kUser, "(ربط_مستخدم \"bob\" 0 0 0 0)",
     "the server's users' list: adds the user, and answers true whether or not this copy knew it (its own user)"},
    {L"تحديث_مستخدم", PrimUserStatus, K, VALUE, &kStep, "(تحديث_مستخدم 0 1)",
     "the server's users' list: sets the status where this copy has that user, and answers true"},
    {L"صبغي", PrimChromosome, K, VALUE, &kStep, "(صبغي)", "reads no chromosome: the optimiser's run is this copy's"},
    {L"تقدير", PrimEstimate, K, LOCAL, &kStep, "(تقدير 1)", nullptr},
    {L"عداد", PrimPlaybackDay, K, VALUE, &kStep, "(عداد)", "reads the playback's first day, 0"},
};

}  // namespace

// Gives other code the rows to read through, for instance to list or try the examples. The count
// must point to a variable, as it is written without a test. The rows are static and constant: the
// caller neither frees nor changes them, and the pointer stays good for the whole run. The row at
// index i belongs to the cells whose entry is i + 1.
const ScriptPrimitiveEntry* ScriptPrimitiveTable(size_t* count)
{
    *count = std::size(kTable);
    return kTable;
}

// The way back from a cell to its row, and the one place where the offset between the two is
// undone. Callers must expect null, which means that the cell is not a primitive of this table.
const ScriptPrimitiveEntry* ScriptPrimitiveEntryOf(const ScriptCell* primitive)
{
    // The type is tested before the entry is read, because the entry means something only in a
    // primitive's cell.
    if (!primitive || primitive->type != SCRIPT_PRIMITIVE) return nullptr;
    const uint16_t entry = primitive->primitive.entry;
    // With N rows the entries 1 to N are good: 1 gives kTable[0] and N gives kTable[N - 1]. Both
    // bounds matter, since 0 would reach in front of the array and N + 1 behind it. Zero stays
    // free for a primitive that has no row.
    return entry >= 1 && entry <= std::size(kTable) ? &kTable[entry - 1] : nullptr;
}

// Makes one cell for each row and defines it in the given environment under the row's name. Script
// text can find a primitive only after this has run for the environment it is evaluated in.
void RegisterPrimitives(ScriptCell* env)
{
    // The largest place stored equals the number of rows, so that number has to fit in 16 bits.
    // Without the check a table grown too long would still compile, and the cast below would wrap:
    // place 65536 would become 0 and its primitive would lose its row, and with it its refusal.
    static_assert(std::size(kTable) < UINT16_MAX, "a cell holds the entry's place in 16 bits");
    for (size_t i = 0; i < std::size(kTable); ++i) {
        const ScriptPrimitiveEntry& e = kTable[i];
        // Marks the two classes that ScriptPrimitiveRefused can turn away; for the rest it answers
        // 0. The two tests must stay in step, so a class added to the switch there has to be added
        // here as well.
        const bool guarded = e.kind == SCRIPT_CLASS_COPY_LOCAL || e.kind == SCRIPT_CLASS_USER_ONLY;
        // The place is i + 1, so the first row is stored as 1 and 0 keeps its meaning of no row.
        // ScriptPrimitiveEntryOf takes the 1 off again; change the two together.
        ScriptDefineVariable(ScriptIntern(e.name),
                             ScriptMakePrimitive(e.function, e.borrows, static_cast<uint16_t>(i + 1), guarded), env);
    }
}

// Answers 0 when the call may go on and otherwise passes back what the refusing function returned.
// It has to be asked before the primitive runs, since it undoes nothing.
int32_t ScriptPrimitiveRefused(const ScriptCell* primitive)
{
    const ScriptPrimitiveEntry* e = ScriptPrimitiveEntryOf(primitive);
    // A cell without a row has no class to judge by, so it is let through. This covers null and
    // cells of other types as well, which the caller therefore need not sort out first.
    if (!e) return 0;
    // Only the class decides here. Finer rules that need the operands or the state of the journal
    // are left to the primitives, as with an undo of a step the text did not make.
    switch (e->kind) {
    // The script name goes along so that the refusal can say which primitive was meant. Whether
    // this particular call is turned away is for the called function to decide; its answer is
    // returned unchanged.
    case SCRIPT_CLASS_COPY_LOCAL: return ScriptRefuseFromPeer(e->name);
    case SCRIPT_CLASS_USER_ONLY: return ScriptRefuseRestricted(e->name);
    // Pure and shared primitives end here and are never refused by class. A newly added class
    // would end here too and pass without a word, so give it a case of its own if it needs
    // guarding.
    default: return 0;
    }
}
