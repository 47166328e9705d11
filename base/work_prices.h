#pragma once
// Every price of the work seam in one place: what each step of the kernel's loops a text can
// reach is charged, in units of about 20 ns of one core (SCRIPT_NS_PER_UNIT), and what the
// memory it makes costs. The script's primitives' table (script/script_primitive_table.cpp)
// names, for each primitive, the prices below that its work charges; bench/unit_cost.cpp
// measures them against the plain loop's unit.
#include <cstddef>
#include <cstdint>

// ---- The evaluator and its cells

// Each cell handed out is swept past and filled at about a step's pace.
constexpr uint64_t SCRIPT_CELLS_MADE_PER_UNIT = 1;
// A frame's variables passed in a lookup are compared at about 2.5 ns each.
constexpr size_t SCRIPT_FRAME_PASS_PER_UNIT = 8;
// The reader parses and evaluates a text of numbers at about 35 ns a character.
constexpr uint64_t SCRIPT_READ_WORK_PER_CHARACTER = 2;
// A collection reads a live cell still in the cache at about a step's pace.
constexpr uint64_t SCRIPT_WORK_PER_MARKED_CELL = 2;
// Live cells past this many are misses along a list, at the memory's pace.
constexpr uint64_t SCRIPT_CACHED_MARKED_CELLS = 65536;
// A live cell out of the cache: a miss after another, which no faster processor shortens.
constexpr uint64_t SCRIPT_WORK_PER_MISSED_CELL = 6;
// A page of a pool or stack mapped afresh faults on first touch: a unit for each 8 bytes.
constexpr uint64_t SCRIPT_FRESH_PAGE_BYTES_PER_UNIT = 8;
// A record's fresh memory costs its pages (a fault, zeroing): a unit for each 32 bytes.
constexpr uint64_t SCRIPT_FRESH_BYTES_PER_UNIT = 32;

// ---- Strings, names and numbers

// A string's buffer is charged a unit of work for each 64 bytes copied.
constexpr uint64_t SCRIPT_STRING_BYTES_PER_UNIT = 64;
// A pass over a string (hash, compare, narrow) takes 0.3-2 ns a character.
constexpr uint64_t SCRIPT_CHARACTERS_PER_UNIT = 8;
// A new symbol's place in the state's index and list, besides its name's characters.
constexpr uint64_t SCRIPT_WORK_PER_NEW_SYMBOL = 72;
// Reading a number from a string: a narrowing pass and the conversion, about 1 us for 300 digits.
constexpr uint64_t SCRIPT_NUMBER_READ_WORK = 16;

// ---- What a primitive walks and makes

// A vertex or face of an existing solid read or moved: 25-45 ns against a step's 17-20 ns.
constexpr uint64_t SCRIPT_WORK_PER_VISITED_ITEM = 2;
// A vertex or face of a solid built: a sphere of 195,840 items in 26 ms.
constexpr uint64_t SCRIPT_WORK_PER_SOLID_ITEM = 2;
// A recorded change, made, undone or redone: its transaction, linking and journal entry, and
// the prompt line and views the connected window tells of it. About 4 us for a wall; a lamp's,
// a symbol's, a curve's or a dimension's takes the kernel 1.2-1.7 us and the window as much
// again, a peer's text's on the connected window 1.7-2.2 us, so that each kind costs about the
// same. Each kind's figures besides are those below: the points it carries, the browser's
// rows it lists anew, the points a vertex's step walks (ScriptChangeWork in the runner).
constexpr uint64_t SCRIPT_WORK_PER_CHANGE = 200;
// What a change holds besides what it carries: about a kilobyte for a wall.
constexpr uint64_t SCRIPT_BYTES_PER_CHANGE = 1024;
// A point a change carries (a curve's, a slab's): made and recorded at about 37 ns, drawn as much again.
constexpr uint64_t SCRIPT_WORK_PER_CHANGE_POINT = 4;
// A camera, elevation or floor made, undone, redone or made current has the window's browser
// list its kind's branch anew: about 15 us for the branch, and for each of its rows (the kind's
// records, which every copy holds alike) 6-9 us a camera or an elevation, 10-25 us a floor
// (its level's views told besides), so that a text making thousands of them pays for what each
// listing costs the window.
constexpr uint64_t SCRIPT_WORK_PER_BROWSER_BRANCH = 1500;
constexpr uint64_t SCRIPT_WORK_PER_BROWSER_ROW = 900;
constexpr uint64_t SCRIPT_WORK_PER_FLOOR_ROW = 2500;
// A vertex's step walks its path's list to the vertex's place, and a slab's sums its outline's
// orientation: a node of a list scattered in memory, at about 11 ns (as a deletion's node).
constexpr uint64_t SCRIPT_WORK_PER_WALKED_POINT = 1;
// An undo or a redo that finds no step to take: the journal's end looked at and the prompt
// saying so written, about a microsecond on the connected window.
constexpr uint64_t SCRIPT_WORK_PER_JOURNAL_LOOK = 100;
// A refresh a text from outside asks for. The connected window merges its requests and draws
// the views once after the text, whatever it asked, on the source's share of time; where the
// views are not held back, the model procedure is evaluated at once, its own steps and solids
// charged as it runs: this is that evaluation's setting up, about 4 us.
constexpr uint64_t SCRIPT_WORK_PER_REFRESH = 400;
// A note a text from outside writes is held until the outermost text ends and then said
// once, with how many times it came: a note said before costs finding it again; a new one,
// besides, the console's line that will show it (about 15 us of the window's time) and a
// unit for each SCRIPT_CHARACTERS_PER_UNIT characters of its detail. Priced by what every
// copy holds alike, never by the note's text in this copy's language.
constexpr uint64_t SCRIPT_WORK_PER_NOTE_AGAIN = 4;
constexpr uint64_t SCRIPT_WORK_PER_CONSOLE_LINE = 1000;
// A record a primitive appends to the document's lists (a quadric's node, a user): made and
// linked; its memory is fresh, every page faulted for it alone, a unit a byte: a peer's loop of
// quadrics kept up to its share of memory took 85 ns a unit so priced, the faults of 470 MB of
// fresh pages; a loop over memory freed before takes a tenth of that.
constexpr uint64_t SCRIPT_WORK_PER_RECORD = 8;
constexpr uint64_t SCRIPT_KEPT_RECORD_BYTES_PER_UNIT = 1;
// A user added, besides its record: the browser lists the users anew, at once for a text of the
// user's own (about 300 us for a new user among a thousand), for a peer's once a pass of the loop.
// The price stays a change's: each copy holds its own count of users (its user among them), so no
// text is charged by the rows one copy lists; a new name and a known one are charged alike.
constexpr uint64_t SCRIPT_WORK_PER_USER_ADDED = SCRIPT_WORK_PER_CHANGE;
// A deletion's named records looked for along the model's lists: a node passed and compared
// with them, its record scattered in memory, at about 11 ns.
constexpr uint64_t DELETION_LINKS_PASSED_PER_UNIT = 1;
// A sample of a smoothed path: a point made and listed.
constexpr uint64_t PATH_SAMPLE_WORK = 3;
// A vertex added to the weld index weighs some eight comparisons of its lookup.
constexpr uint64_t VERTEX_ADD_UNITS = 8;
// A vertex or face of an extrusion made: its record allocated and linked, a face's normal and box.
constexpr uint64_t SOLID_EXTRUDE_ITEM_WORK = 12;
// A path made and dropped besides its points: its record and its points' list allocated and freed.
constexpr uint64_t PATH_MADE_WORK = 6;
// A face of a solid walked again once it is made: its orientation summed, flipped or its
// normal and box made anew from its corners.
constexpr uint64_t SOLID_FACE_PASS_WORK = 2;
// A loft made besides its items: its contours copied out and checked point for point, the
// order of their points and both caps' tables made, about 3 us whatever their size.
constexpr uint64_t SOLID_LOFT_WORK = 250;

// ---- The planar union and the slabs' caps

// A point or edge put into a triangulation: located and mended round, some log2 of its points' steps.
constexpr uint64_t PLANAR_POINT_WORK = 64;
// A rounded crossing of two edges, put in with its triangles mended, often in exact arithmetic.
constexpr uint64_t PLANAR_CROSSING_WORK = 80;
// A piece of an edge between two points: the walk round its first point's fan and its step recorded.
constexpr uint64_t PLANAR_PIECE_WORK = 16;
// A face's winding numbers: its neighbours and edges looked up, scattered over a large triangulation.
constexpr uint64_t PLANAR_FACE_CLASSIFY_WORK = 12;
// A large triangulation's fresh blocks fault page by page, at the system's pace: a unit a byte.
constexpr uint64_t PLANAR_FRESH_BYTES_PER_UNIT = 1;
// A slab cap's point triangulated: as a point of the planar union.
constexpr uint64_t SLAB_CAPS_POINT_WORK = PLANAR_POINT_WORK;
// A triangle's side looked up among the caps' sides to tell the boundary: its record made.
constexpr uint64_t SLAB_CAPS_SIDE_WORK = 1;
// The same side's place in the sorts of those records.
constexpr uint64_t SLAB_CAPS_SORT_WORK = 3;
// A cell or an item of a cell of the contours' grid looked at: about a quarter of a unit.
constexpr uint64_t GRID_LOOKS_PER_UNIT = 4;

// ---- The solid booleans

// A boolean's context: its tables made and freed and its trees built, whatever the operands' size.
constexpr uint64_t BOOLEAN_CONTEXT_WORK = 64;
// A point of the intersection looked for among the 27 cells of the weld grid round it.
constexpr uint64_t BOOLEAN_NEARBY_WORK = 16;
// A point put into the weld grid.
constexpr uint64_t BOOLEAN_REGISTER_WORK = 2;
// A cut of a pair of faces recorded for each, with the points it puts on their edges.
constexpr uint64_t BOOLEAN_CUT_WORK = 4;
// A face split: its triangulation started and its pieces emitted.
constexpr uint64_t BOOLEAN_SPLIT_FACE_WORK = 32;
// A point going into a split face, ordered along the curve and put in.
constexpr uint64_t BOOLEAN_SPLIT_POINT_WORK = 6;
// A ray cast to classify a region, before the nodes and faces it walks.
constexpr uint64_t BOOLEAN_RAY_WORK = 32;
// A piece's three edges hashed, those along the cut kept in a set of their own.
constexpr uint64_t BOOLEAN_PIECE_EDGES_WORK = 2;
// A face of an exact-kernel boolean's operands where the cuts are made each in turn, the
// union's cut refused: about 200 us a face on many walls' fills.
constexpr uint64_t EXACT_FACE_WORK = 4800;
// The cut of a solid by the union of cuts on the exact kernel: a face of a mesh looked over for
// crossing itself or classified as kept; a face of a boolean's operands; and besides, what each
// boolean meets as it goes, an edge crossing a face or a face cut up and triangulated, and a
// pair of faces in one plane (their crossings in rationals). Fitted on hubs of 8 to 64 walls
// with windows, ellipses, arches and their mix, and on overlapping ellipses over a fill; each
// is charged twice over by the booleans' charge.
constexpr uint64_t EXACT_MESH_FACE_WORK = 450;
constexpr uint64_t EXACT_BOOLEAN_FACE_WORK = 200;
// A face of a boolean's operands where it looks for crossings of one with itself as it meets
// the other (one not looked over whole, such as a union whose operands touch): the faces met
// are settled in the rationals of the unions they were made by. As a face of the cuts made in
// turn: it errs on the side of charging more.
constexpr uint64_t EXACT_LOOKING_FACE_WORK = EXACT_FACE_WORK;
constexpr uint64_t EXACT_CROSSING_WORK = 1300;
constexpr uint64_t EXACT_COPLANAR_WORK = 8000;
// A piece of a face cut up and triangulated again where a solid whose points were put on several
// walls' sides is cut (a junction's fill) by a union looked over: their quotients make each
// predicate of its triangulation long, about 30 us a piece up to 512 bits a coordinate and some
// 130 us at 1,200 (Pace::Piece scales by the bits), and a face of many pieces flips its edges
// again and again, each piece costing more than the one before (146 pieces, 0.1 s). Fitted on
// hubs of 8 to 32 walls with ellipses, arches and their mix, built whole and a call at a time
// (the one the more, the other the less than their time); charged twice over as above. A fill
// whose sides are cut into bands (many curved openings) has its pieces' flips fewer and their
// predicates as long: its pieces cost near twice what the flips' share once paid for them.
constexpr uint64_t EXACT_SNAPPED_PIECE_WORK = 2200;
constexpr uint64_t EXACT_SNAPPED_PIECE_BEFORE_WORK = 80;
// The union in plan of upright cuts that others stand on (arches' straight parts under their
// tops), united last with the cuts standing on it: they meet along the edges of its top, in the
// placed frames' rationals, each crossing, pair of faces in one plane and face cut up there
// settled in quotients of several hundred bits, about six times what a union of the cuts takes
// a step (fitted on hubs of 64 and 128 arches); its faces cut up pay their pieces as a fill's.
constexpr uint64_t EXACT_STANDING_STEP_TIMES = 6;
// A point of an exact union sorted among its others, to find any held twice: some log2 of its
// points' comparisons, most settled on their intervals.
constexpr uint64_t EXACT_POINT_SORT_WORK = 64;
// A face of an exact mesh copied for the next piece of a solid cut by the same cuts: its points'
// handles shared, its links made.
constexpr uint64_t EXACT_MESH_COPY_FACE_WORK = 4;
// What each step of a junction fill's cut by each opening in turn may take, in units of
// EXACT_FACE_WORK a face of its operands (what the fill has become so far and the one cut, or
// those cuts taken out together at the end), paid as the step goes. Past it the cut is given
// up as the union's was.
constexpr uint64_t EACH_CUT_WORK_TIMES = 32;

// ---- The mitred cut of a junction's stretches

// A stretch's point indexed and snapped.
constexpr uint64_t MITRED_POINT_WORK = 4;
// A stretch's triangle listed.
constexpr uint64_t MITRED_TRIANGLE_WORK = 2;
// A stretch's triangle walked again at a place between stretches.
constexpr uint64_t MITRED_PLACE_TRIANGLE_WORK = 2;
// A point moved onto its side and looked up among those already met.
constexpr uint64_t MITRED_MOVED_POINT_WORK = 8;
// A face of the result made with its corners.
constexpr uint64_t MITRED_MADE_FACE_WORK = 16;

// ---- The maquette

// A wall's box besides its items: outline, colour, place and listing (about 300 units a plain wall).
constexpr uint64_t MAQUETTE_WALL_WORK = 96;
// A wall box's vertex or face made, turned and moved into place.
constexpr uint64_t MAQUETTE_WALL_ITEM_WORK = 8;
// An opening's solids besides their booleans: items made and moved, the opening's look-ups.
constexpr uint64_t MAQUETTE_OPENING_WORK = 256;
// An opening's cut made for a junction's fill besides its points and faces.
constexpr uint64_t MAQUETTE_FILL_CUT_WORK = 256;
// A neighbour's opening cut out of a wall at their joint, besides its points and faces; looking
// at a member of the joint, making a neighbour's frame (a box, besides its points and faces)
// and placing one of its openings against the wall.
constexpr uint64_t MAQUETTE_NEIGHBOUR_CUT_WORK = 256;
constexpr uint64_t MAQUETTE_NEIGHBOUR_MEMBER_WORK = 4;
constexpr uint64_t MAQUETTE_NEIGHBOUR_FRAME_WORK = 96;
constexpr uint64_t MAQUETTE_NEIGHBOUR_OPENING_WORK = 64;
// A member of a wall's joints passed to tell whether a neighbour has openings: its record
// scattered in memory, at about 11 ns (as a deletion's node passed).
constexpr uint64_t MAQUETTE_JOINT_MEMBERS_PASSED_PER_UNIT = 1;
// An element made again besides its solids: its key gathered and compared, its cache entry.
constexpr uint64_t MAQUETTE_UNIT_WORK = 48;
// A unit for each this many bytes of an element's key.
constexpr uint64_t MAQUETTE_UNIT_KEY_BYTES_PER_UNIT = 16;
// A member joining an indexed junction: a few pairs cut and a few steps down its trees.
constexpr uint64_t ATTACH_INDEXED_WORK = 16;
// A solid's extent taken in an elevation's frame before it is cut.
constexpr uint64_t SECTION_SOLID_VISIT_WORK = 32;
