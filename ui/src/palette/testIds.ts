/** The card's test id: "stamp-" + the name in lower case, each run of white space as one "-". */
export function stampTestId(name: string): string {
  return "stamp-" + name.toLowerCase().replace(/\s+/g, "-");
}
