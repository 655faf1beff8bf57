// Checks a call against the generated contract: the command exists, every argument key is
// there with a value of its kind (records down to their required keys), and no other key is
// sent. Used by the tests' stand-in for the native side; pure.
import type { ArgKind, CommandSpec, FieldSpec, RecordSpec } from "@vellumark/contract";
import { COMMANDS, RECORDS, UNIONS } from "@vellumark/contract";

export interface Contract {
  commands: Readonly<Record<string, CommandSpec>>;
  records: Readonly<Record<string, RecordSpec>>;
  unions: Readonly<Record<string, readonly string[]>>;
}

export const CONTRACT: Contract = { commands: COMMANDS, records: RECORDS, unions: UNIONS };

const isObject = (v: unknown): v is Record<string, unknown> =>
  typeof v === "object" && v !== null && !Array.isArray(v);
const isIndex = (v: unknown) => typeof v === "number" && Number.isInteger(v) && v >= 0;
const isFiniteNumber = (v: unknown) => typeof v === "number" && Number.isFinite(v);
const isTextMap = (v: unknown) => isObject(v) && Object.values(v).every((s) => typeof s === "string");
const isTextList = (v: unknown) => Array.isArray(v) && v.every((s) => typeof s === "string");

/** What is wrong with a record value (named `where`), or null. */
function recordProblem(c: Contract, name: string, value: unknown, where: string): string | null {
  const members = c.unions[name];
  if (members) {
    if (!isObject(value)) return `${where} is not an object`;
    const member = members.find((m) => c.records[m]?.tag === value.type);
    if (!member) return `${where} has an unknown type ${JSON.stringify(value.type)}`;
    return recordProblem(c, member, value, where);
  }
  const spec = c.records[name];
  if (!spec) return `${where}: no record ${name} in the contract`;
  if (!isObject(value)) return `${where} is not an object (${name})`;
  for (const f of spec.fields) {
    const v = value[f.key];
    if (v === undefined || v === null) {
      if (f.required) return `${where} lacks ${f.key}`;
      continue;
    }
    const problem = fieldProblem(c, f, v, `${where}.${f.key}`);
    if (problem) return problem;
  }
  return null;
}

function fieldProblem(c: Contract, f: FieldSpec, v: unknown, where: string): string | null {
  switch (f.kind) {
    case "text": return typeof v === "string" ? null : `${where} is not text`;
    case "number": return isFiniteNumber(v) ? null : `${where} is not a number`;
    case "index": return isIndex(v) ? null : `${where} is not a non-negative integer`;
    case "boolean": return typeof v === "boolean" ? null : `${where} is not a boolean`;
    case "textMap": return isTextMap(v) ? null : `${where} is not an object of texts`;
    case "textList": return isTextList(v) ? null : `${where} is not a list of texts`;
    case "object": return recordProblem(c, f.of ?? "", v, where);
    case "list":
      if (!Array.isArray(v)) return `${where} is not a list`;
      for (let i = 0; i < v.length; i++) {
        const p = recordProblem(c, f.of ?? "", v[i], `${where}[${i}]`);
        if (p) return p;
      }
      return null;
  }
}

function argProblem(c: Contract, kind: ArgKind, v: unknown, where: string): string | null {
  switch (kind) {
    case "text": return typeof v === "string" ? null : `${where} is not text`;
    case "index": return isIndex(v) ? null : `${where} is not a non-negative integer`;
    case "number": return typeof v === "number" ? null : `${where} is not a number`;
    case "boolean": return typeof v === "boolean" ? null : `${where} is not a boolean`;
    case "textList": return isTextList(v) ? null : `${where} is not a list of texts`;
    case "indexList":
      return Array.isArray(v) && v.every(isIndex) ? null : `${where} is not a list of non-negative integers`;
    case "textMap": return isTextMap(v) ? null : `${where} is not an object of texts`;
    case "template": return recordProblem(c, "StampTemplate", v, where);
    case "saveStamps":
      return fieldProblem(c, { key: "", kind: "list", of: "SaveStamp", required: true }, v, where);
  }
}

/** Why a value is not the record (or union) `name` of the contract, or null when it is one. */
export function recordValueProblem(name: string, value: unknown, c: Contract = CONTRACT): string | null {
  return recordProblem(c, name, value, name);
}

/** Why the call breaks the contract, or null when it keeps it. */
export function callProblem(name: string, args: unknown, c: Contract = CONTRACT): string | null {
  const spec = Object.prototype.hasOwnProperty.call(c.commands, name) ? c.commands[name] : undefined;
  if (!spec) return `unknown command ${name}`;
  const given = isObject(args) ? args : {};
  const keys = new Set(spec.args.map(([key]) => key));
  for (const [key, kind, optional] of spec.args) {
    if (!(key in given) || given[key] === undefined) {
      if (optional) continue;  // left out: the command uses its default
      return `${name}: missing argument ${key}`;
    }
    const problem = argProblem(c, kind, given[key], `${name}: argument ${key}`);
    if (problem) return problem;
  }
  const extra = Object.keys(given).filter((k) => !keys.has(k) && given[k] !== undefined);
  if (extra.length > 0) return `${name}: unknown argument ${extra.join(", ")}`;
  return null;
}
