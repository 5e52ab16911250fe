/*
 * Supplies the word lists of the syntax modes as UTF-16 text in which ";" ends each word. The
 * plain lists are views of string literals, so they own no memory and stay valid for the whole
 * run. The HTML list is the exception: HtmlKeywords builds it from a table of bare tag names at
 * its first call and then hands out the same string. The header gives the const views external
 * linkage; without that include they would be private to this translation unit.
 */
#include "editor/model/word_lists.h"

#include <array>

namespace orbenta {

// The compiler joins the adjacent literals without a separator, so the ";" at the end of each
// source line is part of the data: without the one after "default" the list would hold the single
// word "defaultdllexport". Preprocessor words carry their "#", while "once" and "pack" stand
// without it.
const std::u16string_view kCKeywords =
    u"auto;__asm;__based;break;case;__cdecl;char;const;continue;__declspec;default;"
    u"dllexport;dllimport;do;double;__except;else;enum;extern;__fastcall;__finally;float;for;"
    u"goto;__inline;__int8;__int16;__int32;__int64;if;int;__leave;long;naked;register;return;"
    u"__stdcall;short;signed;sizeof;static;struct;switch;__try;thread;typedef;union;unsigned;"
    u"void;volatile;while;#define;#elif;#else;#endif;#error;#if;#ifdef;#ifndef;#import;#include;"
    u"#line;#pragma;#undef;#using;once;pack;";

// Written out in full, not built on the C list: a word that belongs to both languages, such as
// "while", has to be changed in both places.
const std::u16string_view kCppKeywords =
    u"__abstract;__alignof;__asm;__assume;__based;__box;__cdecl;__declspec;__delegate;"
    u"__event;__except;__fastcall;__finally;__forceinline;__gc;__hook;__identifier;__if_exists;"
    u"__if_not_exists;__inline;__int8;__int16;__int32;__int64;__interface;__leave;__m64;__m128;"
    u"__m128d;__m128i;__multiple_inheritance;__nogc;__noop;__pin;__property;__raise;__sealed;"
    u"__single_inheritance;__stdcall;__super;__try_cast;__try;__except;__finally;__unhook;__uuidof;"
    u"__value;__virtual_inheritance;__w64;bool;break;case;catch;char;class;const;const_cast;continue;"
    u"default;delete;deprecated;dllexport;dllimport;do;double;dynamic_cast;else;enum;explicit;extern;"
    u"false;float;for;friend;goto;if;inline;int;long;mutable;naked;namespace;new;noinline;noreturn;"
    u"nothrow;novtable;operator;private;property;protected;public;register;reinterpret_cast;return;"
    u"selectany;short;signed;sizeof;static;static_cast;struct;switch;template;this;thread;throw;true;"
    u"try;typedef;typeid;typename;union;unsigned;using;uuid;virtual;void;volatile;__wchar_t;wchar_t;while;"
    u"#define;#elif;#else;#endif;#error;#if;#ifdef;#ifndef;#import;#include;"
    u"#line;#pragma;#undef;#using;auto_rename;auto_search;embedded_idl;exclude;once;pack;";

// Upper-case names only; the lower-case "true" and "false" are in the C++ keyword list.
const std::u16string_view kCppConstants = u"TRUE;FALSE;NULL;";

// The "@" belongs to the word: "@if" and "if" are two entries, as are "@else" and "else".
const std::u16string_view kJScriptKeywords =
    u"break;catch;@cc_on;continue;debugger;do;else;@elif;@else;@end;for;function;in;@if;if;"
    u"return;switch;@set;this;throw;try;var;while;with;";

const std::u16string_view kJScriptConstants =
    u"true;false;null;";

// Words are stored in upper case, so "select" is found only by a search that ignores case.
// IDENTITY, ROWGUIDCOL, DATEADD, DATEDIFF, DATENAME and DATEPART are also in kSqlConstants; for
// these the order in which a reader asks the two lists decides the result.
const std::u16string_view kSqlKeywords =
    u"@@IDENTITY;ENCRYPTION;ORDER;ADD;END;ALL;ERRLVL;OVER;ALTER;ESCAPE;PERCENT;"
    u"AND;EXCEPT;PLAN;ANY;EXEC;PRECISION;AS;EXECUTE;PRIMARY;EXISTS;PRINT;AUTHORIZATION;"
    u"EXIT;PROC;EXPRESSION;PROCEDURE;BACKUP;FETCH;PUBLIC;BEGIN;FILE;RAISERROR;BETWEEN;"
    u"FILLFACTOR;READ;ASC;BREAK;FOR;READTEXT;BROWSE;FOREIGN;RECONFIGURE;BULK;FREETEXT;"
    u"REFERENCES;BY;FREETEXTTABLE;REPLICATION;CASCADE;FROM;RESTORE;CASE;RESTRICT;CHECK;"
    u"FUNCTION;RETURN;CHECKPOINT;GOTO;REVOKE;CLOSE;GRANT;CLUSTERED;GROUP;ROLLBACK;"
    u"COALESCE;HAVING;ROWCOUNT;COLLATE;HOLDLOCK;ROWGUIDCOL;COLUMN;IDENTITY;RULE;COMMIT;IDENTITY_INSERT;"
    u"SAVE;COMPUTE;IDENTITYCOL;SCHEMA;CONSTRAINT;IF;SELECT;CONTAINS;IN;SESSION_USER;CONTAINSTABLE;"
    u"INDEX;SET;CONTINUE;SETUSER;INSERT;SHUTDOWN;INTERSECT;SOME;CREATE;INTO;"
    u"STATISTICS;IS;CURRENT;JOIN;SYSTEM_USER;CURRENT_DATE;KEY;TABLE;CURRENT_TIME;KILL;"
    u"TEXTSIZE;CURRENT_TIMESTAMP;THEN;CURRENT_USER;LIKE;TO;CURSOR;LINENO;TOP;DATABASE;LOAD;"
    u"TRAN;DATABASEPASSWORD;TRANSACTION;DATEADD;TRIGGER;DATEDIFF;NATIONAL;TRUNCATE;DATENAME;"
    u"NOCHECK;TSEQUAL;DATEPART;NONCLUSTERED;UNION;DBCC;NOT;UNIQUE;DEALLOCATE;UPDATE;DECLARE;NULLIF;"
    u"UPDATETEXT;DEFAULT;OF;USE;DELETE;OFF;USER;DENY;OFFSETS;VALUES;DESC;ON;VARYING;DISK;OPEN;VIEW;"
    u"DISTINCT;OPENDATASOURCE;WAITFOR;DISTRIBUTED;OPENQUERY;WHEN;DOUBLE;OPENROWSET;WHERE;DROP;OPENXML;"
    u"WHILE;DUMP;OPTION;WITH;ELSE;OR;WRITETEXT;";

// Wider than its name: besides TRUE, FALSE and NULL it holds join words, column types, schema
// names and built-in functions.
const std::u16string_view kSqlConstants =
    u"INNER;OUTER;CROSS;FULL;LEFT;RIGHT;TRUE;FALSE;NULL;COLUMNS;INDEXES;KEY_COLUMN_USAGE;DECIMAL;"
    u"PROVIDER_TYPES;TABLES;TABLE_CONSTRAINTS;BIGINT;INTEGER;SMALLINT;TINYINT;BIT;NUMERIC;MONEY;CHAR;VARCHAR;"
    u"FLOAT;REAL;DATETIME;NCHAR;NVARCHAR;NTEXT;BINARY;VARBINARY;IMAGE;UNIQUEIDENTIFIER;IDENTITY;ROWGUIDCOL;"
    u"AVG;MAX;MIN;SUM;COUNT;DATEADD;DATEDIFF;DATENAME;DATEPART;GETDATE;ABS;ACOS;ASIN;ATAN;ATN2;CEILING;COS;"
    u"COT;DEGREES;EXP;FLOOR;LOG;LOG10;PI;POWER;RADIANS;RAND;ROUND;SIGN;SIN;SQRT;TAN;NCHAR;CHARINDEX;LEN;"
    u"LOWER;LTRIM;PATINDEX;REPLACE;REPLICATE;RTRIM;SPACE;STR;STUFF;SUBSTRING;UNICODE;UPPER;CONVERT;";

// The script language's statements and declarations, "include" among them.
const std::u16string_view kScriptKeywords =
    u"break;case;continue;default;do;else;for;if;return;switch;while;function;number;string;object;include;";

namespace {

// Bare names, without brackets; some have inner capitals, so "<basefont>" matches "baseFont" only
// when case is ignored. The size must follow the entries: a name too many does not compile, but a
// name removed without lowering 104 leaves an empty view at the end, from which HtmlKeywords would
// make "<>;", "</>;" and "<;".
constexpr std::array<std::u16string_view, 104> kHtmlTags = {
    u"a", u"acronym", u"address", u"applet", u"area", u"b", u"base", u"baseFont", u"bdo", u"bgSound", u"big",
    u"blockQuote", u"body", u"br", u"button", u"caption", u"center", u"cite", u"code", u"col", u"colGroup",
    u"comment", u"custom", u"dd", u"del", u"dfn", u"dir", u"div", u"dl", u"dt", u"em", u"embed", u"fieldSet",
    u"font", u"form", u"frame", u"frameSet", u"head", u"hn", u"hr", u"html", u"i", u"iframe", u"img", u"input",
    u"ins", u"isIndex", u"kbd", u"label", u"legend", u"li", u"link", u"listing", u"map", u"marquee", u"menu",
    u"meta", u"noBR", u"noFrames", u"noScript", u"object", u"ol", u"optGroup", u"option", u"p", u"param",
    u"plainText", u"pre", u"q", u"rt", u"ruby", u"s", u"samp", u"script", u"select", u"small", u"span",
    u"strike", u"strong", u"style", u"sub", u"sup", u"table", u"tBody", u"td", u"textArea", u"tFoot", u"th",
    u"tHead", u"title", u"tr", u"tt", u"u", u"ul", u"var", u"wbr", u"xml", u"xmp", u"h1", u"h2", u"h3", u"h4",
    u"h5", u"h6",
};

}  // namespace

// Returns a reference to a string that lives until the program ends, so callers may keep views
// into it.
const std::u16string& HtmlKeywords() {
  // A local static is initialised once, even when several threads make the first call together;
  // later calls cost no rebuilding.
  static const std::u16string list = [] {
    std::u16string text;
    for (std::u16string_view tag : kHtmlTags) {
      // The tag "a" adds "<a>;</a>;<a;" in these three steps.
      text.append(u"<").append(tag).append(u">;");
      text.append(u"</").append(tag).append(u">;");
      // The form without ">" covers a tag that goes on with attributes, as in "<a href=...>".
      text.append(u"<").append(tag).append(u";");
    }
    // The bare marks come last, behind the longer entries that begin with "<"; the lone ">" is
    // what closes a tag with attributes.
    return text + u"<;/>;>;";
  }();
  return list;
}

}  // namespace orbenta
