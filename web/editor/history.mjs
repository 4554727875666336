// Undo and redo over snapshots of the whole document: each edit records the state before it.
export class History {
  constructor(limit = 500) {
    this.limit = limit;
    this.undoStack = [];
    this.redoStack = [];
  }

  // Records the state before an edit; a new edit drops what could have been redone.
  record(before) {
    this.undoStack.push(before);
    if (this.undoStack.length > this.limit) this.undoStack.shift();
    this.redoStack.length = 0;
  }

  // The state to go back to, given the present one; null when there is none.
  undo(present) {
    if (this.undoStack.length === 0) return null;
    this.redoStack.push(present);
    return this.undoStack.pop();
  }

  redo(present) {
    if (this.redoStack.length === 0) return null;
    this.undoStack.push(present);
    return this.redoStack.pop();
  }

  get canUndo() { return this.undoStack.length > 0; }
  get canRedo() { return this.redoStack.length > 0; }
}
