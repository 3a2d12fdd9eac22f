// The contract between the T-SQL emitter and the engine that runs what it emits: the names of the runtime
// functions and collation the emitted SQL calls, and the way each T-SQL type is stored. The emitter owns
// it; the embedded provider registers its SQLite functions under these names. Constants only; any thread.
#pragma once

#include <string_view>

namespace qv::tsql::names {

// ---- Collation -------------------------------------------------------------------------------------
// Case-insensitive, accent-sensitive comparison with Traditional-Chinese stroke order (ICU
// "zh-Hant-TW@collation=stroke", secondary strength). Every text column is declared with it and every
// COLLATE clause of T-SQL (Chinese_Taiwan_Stroke_CI_AS and the like) is emitted as it.
inline constexpr std::string_view kCollation = "tsql_ci";
// The same order at primary strength: accents do not count either (Latin1_General_CI_AI and the other
// case- and accent-insensitive collations). Emitted where a COLLATE clause names such a collation.
inline constexpr std::string_view kAccentInsensitiveCollation = "tsql_ci_ai";

// ---- Scalar functions (SQLite name, argument list) ---------------------------------------------------
// Operators. All propagate NULL. tsql_arith(steps, t0, t1, …) is t0 op1 t1 op2 t2 … from left to right;
// `steps` holds two characters per operator: the operator (+ - * / % & | ^) and the type its result
// must fit ('i' int, 'b' bigint, 'r' real, 'n' none), e.g. tsql_arith('+i*b', a, b, c) is
// (a + b) * c with an int sum and a bigint product. `+` decides by the run-time values: two texts join,
// a datetime moves by days, otherwise numbers add (a text operand converts to a number, failing as the
// server does). Division of two integers is integer division; a zero divisor raises "Divide by zero
// error encountered."; a result past its type raises "Arithmetic overflow error converting expression
// to data type int." (bigint; real, or float, for a number past the range of those). One call takes any
// number of terms, so a long chain nests no calls.
inline constexpr std::string_view kArithmetic = "tsql_arith";
inline constexpr std::string_view kNegate = "tsql_neg";  // tsql_neg(a): minus of a text read as a number
// Comparison as the server does it: a number against a text converts the text to a number; two texts
// compare under kCollation. Returns -1, 0, 1, or NULL when either side is NULL.
inline constexpr std::string_view kCompare = "tsql_cmp";  // tsql_cmp(a, b)
// LIKE with T-SQL patterns (% _ [set] [^set] [a-z]), case-insensitive: tsql_like(value, pattern
// [, escape-or-NULL [, 1 [, 1]]]). With the fourth argument 1, trailing blanks of the value are ignored (LIKE
// on char/varchar); with the fifth argument 1, accents do not count either (kAccentInsensitiveCollation).
// NULL when either side is NULL.
inline constexpr std::string_view kLike = "tsql_like";
// tsql_like_bound(pattern, which): for which 0 and 1 the range [low, high), for which 2 the lowest text from
// which on, that together hold, in SQLite's NOCASE order, every text tsql_like(text, pattern) matches.
inline constexpr std::string_view kLikeBound = "tsql_like_bound";

// Conversion: CAST(x AS type) is tsql_convert(x, 'type'); CONVERT(type, x, style) is
// tsql_convert(x, 'type', style). The type text is the T-SQL type as written ("int", "nvarchar(20)",
// "decimal(18,4)", "datetime", "char(19)", "real", "money", "bit" …); the result follows the storage
// conventions below. Text that is no valid value raises the server's conversion error.
// tsql_convert(x, 'type', style-or-NULL, 'source type') also names x's own type when it is known, so
// that a conversion to text writes it as the server does: money with 2 decimals, decimal(p,s) with s
// decimals, datetime in style 0 ("Jan  5 2024  1:04PM") when no style is given; a datetime to a number
// is its days since 1900-01-01; and a failing text names its own type ("the varchar value 'a'").
inline constexpr std::string_view kConvert = "tsql_convert";
// tsql_store(x, 'type' [, style, 'source type']): x converted as tsql_convert converts it, for a text
// column of INSERT and UPDATE: text longer than the column that ends in more than blanks raises
// "String or binary data would be truncated.".
inline constexpr std::string_view kStore = "tsql_store";
// tsql_try_convert(x, 'type' [, style, 'source type']): as tsql_convert, NULL where the conversion fails.
inline constexpr std::string_view kTryConvert = "tsql_try_convert";
// tsql_parse(x, 'type', raise, 'culture'): PARSE (raise 1) and TRY_PARSE (raise 0) of the text x as the en-US
// culture writes numbers and dates; where it does not read, PARSE raises "Error converting string value 'x'
// into data type int using culture 'en-US'." (the culture as written, '' when none was) and TRY_PARSE gives NULL.
inline constexpr std::string_view kParse = "tsql_parse";

// Text functions (1-based positions, characters not bytes).
inline constexpr std::string_view kIsNull = "tsql_isnull";        // (a, b)
inline constexpr std::string_view kLeft = "tsql_left";            // (s, n)
inline constexpr std::string_view kRight = "tsql_right";          // (s, n)
inline constexpr std::string_view kSubstring = "tsql_substring";  // (s, start, length [, 1: bytes])
inline constexpr std::string_view kLen = "tsql_len";              // (s): trailing blanks not counted
inline constexpr std::string_view kDataLength =
    "tsql_datalength";                                    // (s [, 1 or 2]): bytes, 1: varchar in CP950, 2: binary
inline constexpr std::string_view kLtrim = "tsql_ltrim";  // (s)
inline constexpr std::string_view kRtrim = "tsql_rtrim";  // (s)
inline constexpr std::string_view kStr = "tsql_str";      // (x [, length [, decimals]])
// CHARINDEX, REPLACE and PATINDEX compare ignoring case; with a last argument 1 (CHARINDEX's after its start)
// accents do not count either, as under kAccentInsensitiveCollation.
inline constexpr std::string_view kCharIndex = "tsql_charindex";  // (find, s [, start [, 1]])
inline constexpr std::string_view kReplace = "tsql_replace";      // (s, find, with [, 1])
// (s, characters, translations [, 1]): characters of s found in `characters` compared as REPLACE compares
inline constexpr std::string_view kTranslate = "tsql_translate";
inline constexpr std::string_view kUpper = "tsql_upper";          // (s)
inline constexpr std::string_view kLower = "tsql_lower";          // (s)
inline constexpr std::string_view kSpace = "tsql_space";          // (n)
inline constexpr std::string_view kReplicate = "tsql_replicate";  // (s, n)
inline constexpr std::string_view kReverse = "tsql_reverse";      // (s)
inline constexpr std::string_view kStuff = "tsql_stuff";          // (s, start, length, with)
inline constexpr std::string_view kPatIndex = "tsql_patindex";    // (pattern, s [, 1]): position or 0
inline constexpr std::string_view kChar = "tsql_char";            // (ANSI code)
inline constexpr std::string_view kNChar = "tsql_nchar";          // (UTF-16 code)
inline constexpr std::string_view kAscii = "tsql_ascii";          // (s): first ANSI byte
inline constexpr std::string_view kUnicode = "tsql_unicode";      // (s): first UTF-16 code
inline constexpr std::string_view kIsNumeric = "tsql_isnumeric";  // (x): 1 or 0
inline constexpr std::string_view kIsDate = "tsql_isdate";        // (x): 1 or 0
// (value, format, culture, 'source type'): FORMAT with .NET's format strings; culture 0 is en-US, 1 the invariant
// culture; NULL where the format does not suit the value.
inline constexpr std::string_view kFormat = "tsql_format";

// GREATEST and LEAST: tsql_greatest(order, v1, v2, …) gives the largest value that is not NULL (with order 1 the
// smallest; plus 2 for texts compared under kAccentInsensitiveCollation), NULL when all are NULL. The values
// come converted to one type.
inline constexpr std::string_view kGreatest = "tsql_greatest";

// Numbers.
inline constexpr std::string_view kRound = "tsql_round";  // (x, n [, truncate]): half away from zero
inline constexpr std::string_view kAbs = "tsql_abs";
inline constexpr std::string_view kSqrt = "tsql_sqrt";
inline constexpr std::string_view kSquare = "tsql_square";
inline constexpr std::string_view kPower = "tsql_power";  // (x, y)
inline constexpr std::string_view kFloor = "tsql_floor";
inline constexpr std::string_view kCeiling = "tsql_ceiling";
inline constexpr std::string_view kSign = "tsql_sign";
inline constexpr std::string_view kLog = "tsql_log";  // natural logarithm, or in the base given second
inline constexpr std::string_view kLog10 = "tsql_log10";
inline constexpr std::string_view kExp = "tsql_exp";
// The angles in radians: SIN, COS, TAN, COT of an angle; ASIN, ACOS, ATAN of a value; ATN2(y, x); PI().
inline constexpr std::string_view kSin = "tsql_sin";
inline constexpr std::string_view kCos = "tsql_cos";
inline constexpr std::string_view kTan = "tsql_tan";
inline constexpr std::string_view kCot = "tsql_cot";
inline constexpr std::string_view kAsin = "tsql_asin";
inline constexpr std::string_view kAcos = "tsql_acos";
inline constexpr std::string_view kAtan = "tsql_atan";
inline constexpr std::string_view kAtn2 = "tsql_atn2";
inline constexpr std::string_view kPi = "tsql_pi";
// tsql_degrees(x), tsql_radians(x): the angle x in radians turned to degrees, and the reverse, as a float.
inline constexpr std::string_view kDegrees = "tsql_degrees";
inline constexpr std::string_view kRadians = "tsql_radians";
// tsql_fit_int(x): x, raising "Arithmetic overflow error converting expression to data type int." when
// it is an integer outside int (the result of ABS, ROUND, POWER … of an int).
inline constexpr std::string_view kFitInt = "tsql_fit_int";
// tsql_fit_float(x), tsql_fit_real(x): x, raising "Arithmetic overflow error converting expression to data
// type float." (real) when x is past the type's range. A float or real sum, difference or product SQLite
// computes natively passes through one of them, since SQLite gives an infinity there.
inline constexpr std::string_view kFitFloat = "tsql_fit_float";
inline constexpr std::string_view kFitReal = "tsql_fit_real";

// Dates. Date parts are passed as text, as written in T-SQL ("yy", "year", "q", "ww", "week", "dw" …).
inline constexpr std::string_view kGetDate = "tsql_getdate";        // (): local time from the clock
inline constexpr std::string_view kGetUtcDate = "tsql_getutcdate";  // (): the clock's time in UTC
// (part, n, date [, 'type']): a datetime, or the date, time(n) or datetime2(n) the fourth argument names
inline constexpr std::string_view kDateAdd = "tsql_dateadd";
inline constexpr std::string_view kDateDiff = "tsql_datediff";         // (part, start, end): past int raises
inline constexpr std::string_view kDateDiffBig = "tsql_datediff_big";  // (part, start, end): a bigint
inline constexpr std::string_view kDatePart = "tsql_datepart";         // (part, date)
inline constexpr std::string_view kDateName = "tsql_datename";         // (part, date)
inline constexpr std::string_view kYear = "tsql_year";                 // (date)
inline constexpr std::string_view kMonth = "tsql_month";
inline constexpr std::string_view kDay = "tsql_day";
// ('type', year, month, day, hour, minute, second, fraction): DATEFROMPARTS and its kin; the fraction counts
// steps of the type's precision (milliseconds for datetime); invalid parts raise the server's error.
inline constexpr std::string_view kFromParts = "tsql_from_parts";
inline constexpr std::string_view kEndOfMonth = "tsql_eomonth";  // (date, months): a date

// System objects and session values.
inline constexpr std::string_view kObjectId = "tsql_object_id";             // (name): id or NULL
inline constexpr std::string_view kObjectProperty = "tsql_objectproperty";  // (id, property)
inline constexpr std::string_view kColLength = "tsql_col_length";           // (table, column): bytes or NULL
inline constexpr std::string_view kScopeIdentity = "tsql_scope_identity";   // (): last identity value
inline constexpr std::string_view kIdentCurrent = "tsql_ident_current";     // (name): last value, else the seed
inline constexpr std::string_view kIdentSeed = "tsql_ident_seed";           // (name)
inline constexpr std::string_view kIdentIncr = "tsql_ident_incr";           // (name)
// (schema, table): the value the next IDENTITY value follows by one increment
inline constexpr std::string_view kIdentityBefore = "tsql_identity_before";
inline constexpr std::string_view kHostName = "tsql_host_name";  // ()
inline constexpr std::string_view kAppName = "tsql_app_name";    // (): program name
inline constexpr std::string_view kDbName = "tsql_db_name";      // (): current database
// (pid): 1 while the process `pid` of this machine runs, else 0; read anew at every call
inline constexpr std::string_view kProcessRuns = "tsql_process_runs";
// (spid, pid, marked): 1 while the listed connection is open: its process runs and, for a row marked as
// one that marks itself in use, it holds that mark now; else 0; read anew at every call
inline constexpr std::string_view kConnectionOpen = "tsql_connection_open";

// ---- Table-valued functions ----------------------------------------------------------------------------
// STRING_SPLIT: tsql_string_split(text, separator) in FROM gives one row per part of the text between two
// separators (empty parts too) in the column `value`, with its place from 1 in the column `ordinal`; no row
// for a NULL text. A separator that is not one character raises the server's error.
inline constexpr std::string_view kStringSplit = "tsql_string_split";
inline constexpr std::string_view kStringSplitValue = "value";
inline constexpr std::string_view kStringSplitOrdinal = "ordinal";

// ---- Aggregates ---------------------------------------------------------------------------------------
// SUM, MIN, MAX, COUNT are SQLite's own (MIN/MAX of text use the column's kCollation).
inline constexpr std::string_view kAvg = "tsql_avg";  // integers in, integer (truncated) out
// SUM and AVG of an exact argument: tsql_exact_sum(x, 'type') with x's T-SQL type ("decimal(10,2)",
// "money"); values of another type are converted to it first. SUM gives decimal(38,s) (money for
// money), AVG decimal(38, max(s,6)) (money for money), cut at its scale; past 38 digits they raise the
// overflow error.
inline constexpr std::string_view kExactSum = "tsql_exact_sum";
inline constexpr std::string_view kExactAvg = "tsql_exact_avg";
// SUM and AVG of int (smallint, tinyint) and SUM of bigint: a running sum past the type raises
// "Arithmetic overflow error converting expression to data type int." (bigint); kAvg's sum stops at
// bigint's range.
inline constexpr std::string_view kSumInt = "tsql_sum_int";
inline constexpr std::string_view kSumBigInt = "tsql_sum_bigint";
inline constexpr std::string_view kAvgInt = "tsql_avg_int";
inline constexpr std::string_view kStdev = "tsql_stdev";  // sample standard deviation
inline constexpr std::string_view kStdevP = "tsql_stdevp";
inline constexpr std::string_view kVar = "tsql_var";  // sample variance
inline constexpr std::string_view kVarP = "tsql_varp";
// The one value of a scalar sub-query: tsql_single_value(x) over the sub-query's rows gives x of its
// only row, NULL for no row, and raises "Subquery returned more than 1 value. …" on a second row.
inline constexpr std::string_view kSingleValue = "tsql_single_value";
// STRING_AGG: tsql_string_agg(text, separator, limit, key1, order1, …) joins the group's texts that are not
// NULL with the separator, in the order of the keys (NULL first, texts under kCollation; order1 is 1 for DESC,
// plus 2 for a text under kAccentInsensitiveCollation); NULL when there is none; longer than `limit`
// characters (0: no limit) it raises the server's error.
inline constexpr std::string_view kStringAgg = "tsql_string_agg";
// PERCENTILE_CONT and PERCENTILE_DISC as window functions over a whole partition: (percentile, value, order),
// the percentile from 0 to 1, the order 1 for descending plus 2 for a text compared ignoring accents. NULL
// values are skipped; a partition of none gives NULL. _cont interpolates between the two values around the
// percentile's place and gives a float; _disc gives the first value, as it was, whose cumulative share of the
// values reaches the percentile.
inline constexpr std::string_view kPercentileCont = "tsql_percentile_cont";
inline constexpr std::string_view kPercentileDisc = "tsql_percentile_disc";
// (limit): fails the statement with the server's message for a recursive query past its recursion limit.
inline constexpr std::string_view kRecursionExhausted = "tsql_recursion_exhausted";
// A correlated APPLY's rows: tsql_pack_row(v1, v2, …) packs one row into a text (each value keeping its
// storage class and bytes), tsql_unpack_value(packed, i) gives value i (from 0) back, NULL for NULL.
inline constexpr std::string_view kPackRow = "tsql_pack_row";
inline constexpr std::string_view kUnpackValue = "tsql_unpack_value";

// ---- Names of the emitted SQL's own ---------------------------------------------------------------------
// A query grouped by the leading column of a table's key reads its rows code by code (see
// Emitter::KeyGroupCondition): the common table tsql_key_codes(code) enumerates the key's codes, each found
// by a seek on the table read under the alias tsql_key_seek.
inline constexpr std::string_view kKeyCodes = "tsql_key_codes";
inline constexpr std::string_view kKeyCodesColumn = "code";
inline constexpr std::string_view kKeySeekAlias = "tsql_key_seek";
// The latest (or earliest) values of a column, each once, read by steps down (or up) an index on it (see
// Emitter::DistinctStepsSource): the common table tsql_distinct_steps(value) holds them in the query's order.
inline constexpr std::string_view kDistinctSteps = "tsql_distinct_steps";
inline constexpr std::string_view kDistinctStepsColumn = "value";

// ---- Databases ------------------------------------------------------------------------------------------
// Every database is one file "<lower-case name>.db" in the database folder, attached to each connection
// under its lower-case name ("northwind", "d06", "master"), whichever is the Initial Catalog. The SQLite
// "main" schema is an empty in-memory database: emitted SQL always names the schema.
inline constexpr std::string_view kDatabaseFileSuffix = ".db";
// Tables named #… live in "tempdb", an in-memory database of each connection with the same catalogue
// tables: the emitted SQL names them tempdb."#t", and they vanish with the connection.
inline constexpr std::string_view kTempDatabase = "tempdb";

// Catalogue tables kept by the runtime in every database file (never shown by sysobjects):
//   tsql_objects(id INTEGER PRIMARY KEY, name TEXT COLLATE tsql_ci UNIQUE, xtype TEXT, definition TEXT)
//     one row per user table ('U') and view ('V'); `definition` holds a view's emitted SQLite SELECT.
//   tsql_columns(object_id, ordinal, name, type, length, precision, scale, nullable, identity,
//     key_ordinal) one row per column of a user table, as declared in T-SQL.
inline constexpr std::string_view kObjectsTable = "tsql_objects";
inline constexpr std::string_view kColumnsTable = "tsql_columns";
// A row of xtype "kept" is no object: it stays with a table kept for reuse (see sqlite/kept_tables.h), named
// as that table, with the columns of the table dropped into it last, so that the next table stored there
// takes the row over rather than writing a row and its columns anew. Every reading of objects passes it by.
inline constexpr std::string_view kKeptRowType = "kept";
// Views run as TEMP views of each connection, so a view may read any database; the TEMP name of view V
// of database D is "<d>.<V>" (d lower case), e.g. temp."northwind.View_A020". Every connection makes
// them from tsql_objects when it first uses a view, and again when another connection changed a file.
// master's tsql_connections lists the open connections of every process on the machine; the system
// object master.dbo.sysprocesses reads it, and sysobjects a database's tsql_objects, as derived tables.
inline constexpr std::string_view kConnectionsTable = "tsql_connections";

// ---- Storage of T-SQL types -----------------------------------------------------------------------------
// A table column is created with its T-SQL type as the SQLite declared type (so affinity follows
// SQLite's rules) and COLLATE tsql_ci for text. Values are stored as:
//   int, smallint, tinyint, bigint   INTEGER (fractions truncated on conversion)
//   bit                              INTEGER 0 or 1
//   real                             REAL holding a value exactly representable as a 32-bit float
//   float                            REAL
//   decimal(p,s), numeric(p,s),
//   money, smallmoney                BLOB of 20 bytes (tsql::StoreDecimal): the exact value with its
//                                    type; byte order is numeric order among values of one type. Every
//                                    runtime function reads and writes exact values in this form.
//   datetime, smalldatetime          TEXT "yyyy-mm-dd hh:mm:ss.fff" (sorts in time order)
//   date, time(n), datetime2(n)      TEXT "yyyy-mm-dd", "hh:mm:ss[.n…]", "yyyy-mm-dd hh:mm:ss[.n…]" with n
//                                    fractional digits, as the server gives them to a client as text
//   char, varchar, nchar, nvarchar,
//   text, ntext                      TEXT (UTF-8), truncated to the declared length on conversion
// An IDENTITY column is the table's INTEGER PRIMARY KEY (the declared key, if any other, becomes a
// UNIQUE constraint; tsql_columns keeps the declared key).
inline constexpr std::string_view kDateTimeFormat = "%04d-%02d-%02d %02d:%02d:%02d.%03d";

}  // namespace qv::tsql::names
