// Commands as the generated contract declares them: every call names a command of the core's
// table and passes exactly its argument object, checked by the compiler.
import type { CommandArgs, CommandName, CommandResults } from "@vellumark/contract";
import { COMMANDS } from "@vellumark/contract";
import { invokeCommand } from "./invoke";

export type { CommandArgs, CommandName, CommandResults };

/** The arguments a command takes: none, or its argument object. */
export type ArgsOf<N extends CommandName> = CommandArgs[N] extends Record<string, never>
  ? [args?: CommandArgs[N]]
  : [args: CommandArgs[N]];

/** A way to call commands (the window's, or a test's stand-in), typed by the contract. */
export type Invoke = <N extends CommandName>(name: N, ...args: ArgsOf<N>) => Promise<unknown>;

/** One function per command of the table, named as the command. */
export type Commands = { [N in CommandName]: (...args: ArgsOf<N>) => Promise<CommandResults[N]> };

/** The command functions over an invoke (by default the window's). */
export function commandsVia(
  invoke: (name: string, args: Record<string, unknown>) => Promise<unknown> = invokeCommand,
): Commands {
  const out: Record<string, unknown> = {};
  for (const name of Object.keys(COMMANDS)) {
    out[name] = (args?: Record<string, unknown>) => invoke(name, args ?? {});
  }
  return out as Commands;
}

/** The window's commands. */
export const commands: Commands = commandsVia((name, args) => invokeCommand(name, args));

/** The window's commands as an `Invoke`, for the parts that take one. */
export const invoke: Invoke = (name, ...args) =>
  invokeCommand(name, (args[0] ?? {}) as Record<string, unknown>);
