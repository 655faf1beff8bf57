// The little of Node's file reading that tests use (the interface's types know no Node).
declare module "node:fs" {
  export function readFileSync(path: URL | string, encoding: "utf8"): string;
}
